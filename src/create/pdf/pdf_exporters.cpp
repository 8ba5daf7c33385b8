/*
 * Builds the object graph of a PDF from a list of prepared JPEG pages and hands it to the base
 * class for writing. Both exports stop on an empty list, then create the info, catalog and page
 * tree objects and let ListPages add the picture objects. The slide show first rearranges its list
 * and also adds two scripts, which share values through the viewer's global object. Links between
 * objects are taken before ownership moves to the document, because the local pointers are null
 * afterwards.
 */
#include "create/pdf/pdf_exporters.h"

#include <algorithm>
#include <locale>
#include <memory>
#include <random>
#include <sstream>

#include "create/pdf/pdf_writer.h"

namespace create {

namespace {

// As a stream prints a double by default (six significant digits), always with a point.
std::string Decimal(double value) {
  // Under a global locale with a decimal comma, 0.5 would print as 0,5 and add an element to the
  // script's colour array.
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out << value;
  return out.str();
}

// The pages of a document in list order: stream, page and image per picture, three
// consecutive numbers each.
struct PageSetup {
  bool transitions;
  // Read only when transitions is set; the pages then get -1 instead of their display time.
  bool manual;
};

void ListPages(PDFExport& document, PDFPages& tree, const std::vector<PDFImageEntry>& images,
               const PageSetup& setup) {
  for (const PDFImageEntry& entry : images) {
    auto content = std::make_unique<PDFContentStream>();
    // The page keeps no ownership of its content. The raw pointer survives the move below, since
    // moving a unique_ptr leaves the object where it is.
    auto page = std::make_unique<PDFPage>(tree.Reference(), content.get());
    auto image = std::make_unique<PDFImage>(entry);
    page->SetImage(*image);
    if (setup.transitions)
      page->SetTransition(entry.transitionStyle, entry.transitionTime,
                          setup.manual ? -1 : entry.displayTime);
    // The tree's order of kids is the page order, so it follows the list.
    tree.AddKid(page->Reference());
    document.AddObject(std::move(content));
    document.AddObject(std::move(page));
    document.AddObject(std::move(image));
  }
}

}  // namespace

void PDFScript::WriteBody(PDFWriter& out) {
  // Clearing first keeps a second write from appending the script to itself. The text must exist
  // before the stream is reached, because its length goes into the dictionary ahead of it.
  script_.clear();
  GenerateScript();
  out.Line("/Length " + std::to_string(script_.size()));
}

void PDFScript::WriteStream(PDFWriter& out) {
  out.Line("stream");
  // Append ends each line with a line break, so endstream starts on its own line and that last
  // break is already counted in /Length.
  out.Put(script_);
  out.Line("endstream");
}

// Maps 0 to 255 onto the 0 to 1 range the script needs: 255 gives 1 and 51 gives 0.2.
void PDFOpenScript::SetColour(int r, int g, int b) {
  constexpr double kScale = 1.0 / 255;
  red = r * kScale;
  green = g * kScale;
  blue = b * kScale;
}

void PDFOpenScript::GenerateScript() {
  // The saves have to come before the first assignment below, or the close script would restore
  // the show's settings instead of the user's.
  Append("global.zav_bc = app.fs.backgroundColor;");
  Append("global.zav_pt = app.fs.usePageTiming;");
  Append("global.zav_us = app.fs.useTimer;");
  Append("global.zav_ee = app.fs.escapeExit;");
  Append("global.zav_lp = app.fs.loop;");
  Append("global.zav_ut = app.fs.useTimer;");
  Append("global.zav_sc = app.fs.cursor;");
  Append("app.fs.usePageTiming = true;");
  Append("app.fs.escapeExit = true;");
  Append("app.fs.cursor = cursor.visible;");
  Append(timer ? "app.fs.useTimer = true;" : "app.fs.useTimer = false;");
  Append("app.fs.backgroundColor = [\"RGB\", " + Decimal(red) + ", " + Decimal(green) + ", " +
         Decimal(blue) + "];");
  Append(loop ? "app.fs.loop = true;" : "app.fs.loop = false;");
}

// Relies on the open script having run in the same viewer session, as the globals read here are
// set there.
void PDFCloseScript::GenerateScript() {
  Append("app.fs.backgroundColor = global.zav_bc;");
  Append("app.fs.usePageTiming = global.zav_pt;");
  Append("app.fs.useTimer = global.zav_us;");
  Append("app.fs.escapeExit = global.zav_ee;");
  Append("app.fs.loop = global.zav_lp;");
  Append("app.fs.useTimer = global.zav_ut;");
  Append("app.fs.cursor = global.zav_sc;");
}

bool PDFImageExport::Export(const std::string& path) {
  if (images_.empty()) {
    SetError("there are no pictures to write");
    return false;
  }
  auto info = std::make_unique<PDFInfo>();
  info->creator = "Picora";
  info->title = "Picora PDF Image.";
  auto catalog = std::make_unique<PDFCatalog>();
  catalog->fullScreen = fullScreen;
  auto tree = std::make_unique<PDFPages>();
  catalog->pages = tree.get();
  // Taken while tree still points to the object; ListPages needs it after the move.
  PDFPages& pages = *tree;
  SetInfo(std::move(info));
  SetRoot(std::move(catalog));
  AddObject(std::move(tree));
  // Without transitions the entries' transition and display times are ignored.
  ListPages(*this, pages, images_, {false, false});
  return PDFExport::Export(path);
}

void PDFSlideShowExport::SetOrder(int order) {
  if (order >= kListOrder && order <= kRandom) order_ = order;
}

// Works on the list itself, so a second export of the same list would reverse it back to list
// order. Adding entries afresh for each export avoids that.
void PDFSlideShowExport::ArrangePages() {
  if (order_ == kReversed) {
    std::reverse(images_.begin(), images_.end());
  } else if (order_ == kRandom) {
    std::mt19937 random{std::random_device{}()};
    // A Fisher-Yates shuffle: picture i trades places with one from 0 to i, itself included, which
    // makes all orders equally likely. A single picture never enters the loop.
    for (std::size_t i = 1; i < images_.size(); ++i)
      std::swap(images_[i], images_[std::uniform_int_distribution<std::size_t>(0, i)(random)]);
  }
}

bool PDFSlideShowExport::Export(const std::string& path) {
  if (images_.empty()) {
    SetError("there are no pictures to write");
    return false;
  }
  ArrangePages();
  auto info = std::make_unique<PDFInfo>();
  info->creator = "Picora";
  info->title = "Picora PDF Slide Show.";
  auto open = std::make_unique<PDFOpenScript>();
  auto close = std::make_unique<PDFCloseScript>();
  auto catalog = std::make_unique<PDFCatalog>();
  auto tree = std::make_unique<PDFPages>();
  open->SetColour(red, green, blue);
  open->loop = loop;
  // Manual mode acts twice: the viewer's timer is off, and ListPages passes -1 for the display
  // time.
  open->timer = !manual;
  catalog->fullScreen = true;
  catalog->openScript = open->Reference();
  catalog->closeScript = close->Reference();
  catalog->pages = tree.get();
  PDFPages& pages = *tree;
  SetInfo(std::move(info));
  SetRoot(std::move(catalog));
  AddObject(std::move(tree));
  AddObject(std::move(open));
  AddObject(std::move(close));
  ListPages(*this, pages, images_, {true, manual});
  return PDFExport::Export(path);
}

}  // namespace create
