/*
 * Takes the user from the choice of output to a written PDF. The constructor makes six pages and
 * lists five; the intro page then sets `mode` and calls ApplyPageSequence, which relists what
 * follows it. The build page calls Build, which moves the page values into `options`, copies the
 * picture list into records and hands both to PDFBuilder. The pages reach `files`, `mode` and
 * `options` through their reference to the wizard, so they must be destroyed before those members.
 */
#include "create/pdf/wizard/pdf_wizard.h"

#include <random>

#include "create/pdf/wizard/pdf_builder.h"
#include "create/pdf/wizard/pdf_wizard_pages.h"
#include "create/slideshow/pump_messages.h"
#include "frames/browser.h"
#include "frames/creation_wizards.h"
#include "frames/help_file.h"
#include "resources/strings.h"
#include "ui/app.h"
#include "ui/help.h"
#include "ui/message_box.h"

namespace create {

namespace {

constexpr UINT kStringTitle = 10358;
constexpr UINT kWatermarkBitmap = 10331;
constexpr UINT kHeaderBitmap = 10333;
constexpr UINT kHelpContext = 15000;
constexpr unsigned kCreatePdf = 2535;

}  // namespace

PDFWizard::PDFWizard(DataManager* hub, QWidget* browser, const std::string& caption,
                     std::string keyPath)
    : batch::CWizardSheet(caption, browser, kHeaderBitmap, kWatermarkBitmap),
      files(CGlimmerboxFileTable::kDefaultCapacity, &DeleteGlimmerboxFile),
      options(std::move(keyPath)),
      hub_(hub),
      browserWidget_(browser) {
  files.ownsItems = 1;
  // The raw pointer is taken before the move empties `page`. ownedPages_ keeps a page alive while
  // the sheet does not list it, as with the transitions page outside slide-show mode.
  auto adopt = [this](auto page) {
    auto* kept = page.get();
    ownedPages_.push_back(std::move(page));
    return kept;
  };
  pages_.intro = adopt(std::make_unique<PDFIntroPage>(*this));
  pages_.files = adopt(std::make_unique<PDFFilesPage>(*this));
  pages_.fileSettings = adopt(std::make_unique<PDFFileSettingsPage>(*this));
  pages_.transition = adopt(std::make_unique<PDFTransitionPage>(*this));
  pages_.convert = adopt(std::make_unique<PDFConvertPage>(*this));
  pages_.build = adopt(std::make_unique<PDFBuildPage>(*this));
  // Until the intro page says which: intro, pictures, slide-show options, file options, build.
  for (ui::PropertyPage* page : std::initializer_list<ui::PropertyPage*>{
           pages_.intro, pages_.files, pages_.transition, pages_.convert, pages_.build})
    AddPage(page);
  pages_.transition->LoadFromOptions(options);
  pages_.convert->LoadFromOptions(options);
  if (ui::App* app = ui::App::Instance()) app->AddIdleUpdate(this, [this] { RunPageIdle(); });
}

// The order matters: the sheet lets go of its pages, the pages are destroyed, and the picture
// records they refer to go last. `options` saves itself after this body, when the members are
// destroyed.
PDFWizard::~PDFWizard() {
  while (GetPageCount() > 0) RemovePage(GetPageCount() - 1);
  pages_ = {};
  ownedPages_.clear();
  files.RemoveAll();
}

void PDFWizard::showEvent(QShowEvent* e) {
  batch::CWizardSheet::showEvent(e);
  setWindowTitle(QString::fromStdString(resources::LoadString(kStringTitle)));
}

IBrowser* PDFWizard::GetBrowser() const {
  return dynamic_cast<IBrowser*>(browserWidget_);
}

// The intro page at index 0 stays, since its own Next handler makes this call. A slide show ends
// up with five pages, the other two modes with four.
void PDFWizard::ApplyPageSequence() {
  while (GetPageCount() > 1) RemovePage(GetPageCount() - 1);
  if (mode == kSlideShow) {
    for (ui::PropertyPage* page : std::initializer_list<ui::PropertyPage*>{
             pages_.files, pages_.fileSettings, pages_.transition, pages_.build})
      AddPage(page);
  } else {
    for (ui::PropertyPage* page :
         std::initializer_list<ui::PropertyPage*>{pages_.files, pages_.convert, pages_.build})
      AddPage(page);
  }
}

void PDFWizard::RunPageIdle() {
  if (auto* page = dynamic_cast<CGlimmerboxPropertyPage*>(GetActivePage())) page->OnIdle();
}

void PDFWizard::OnHelp() {
  ui::HtmlHelp(this, app::kHelpFileName, ui::HH_HELP_CONTEXT, kHelpContext);
}

// Entries that are null or have no item are left out, so five entries of which one lacks its item
// give four records, still in list order.
std::vector<PDFBuildRecord> PDFWizard::Records() const {
  std::vector<PDFBuildRecord> records;
  for (int i = 0; i < files.GetCount(); ++i)
    if (const CGlimmerboxFile* file = files.GetAt(i); file && file->item)
      records.push_back({file->item, file->transition});
  return records;
}

bool PDFWizard::Build() {
  // The settings take the pages' values only now: a cancelled wizard saves what it read.
  std::string output;
  if (mode == kSlideShow) {
    pages_.transition->StoreToOptions(options);
    output = pages_.transition->GetOutputFile();
  } else {
    pages_.convert->StoreToOptions(options);
    output = pages_.convert->GetOutput();
  }
  const std::vector<PDFBuildRecord> records = Records();
  // The generator is local to one build: with a seed set, repeated builds start from the same
  // sequence.
  std::mt19937 random(seed_ ? *seed_ : std::random_device{}());
  PDFBuilder builder(show, images);
  // The generator yields up to 4294967295; dropping one bit caps that at 2147483647, so the int is
  // never negative.
  builder.random = [&random] { return int(random() >> 1); };
  builder.progress = [this](int position, int range) {
    if (progress_) progress_(position, range);
    PumpPendingMessages();
  };
  // Kept before the build runs, so GetOutputPath names the target of a failed build too.
  outputPath_ = output;
  const bool built = builder.Build(mode, records, output, options);
  if (!built && !builder.FailureMessage().empty())
    ui::MessageBox(this, builder.FailureMessage(), std::string(), ui::MB_OK | ui::MB_ICONERROR);
  return built;
}

namespace {

// The PDF wizard beside the wizards the slot held before: their commands go to them.
class PdfCreationWizards : public CreationWizards {
 public:
  void SetOthers(CreationWizards* others) { others_ = others; }
  void RunGlimmerboxWizard(DataManager& hub, QWidget* parent, bool fromBasket) override {
    if (others_) others_->RunGlimmerboxWizard(hub, parent, fromBasket);
  }
  void RunKespaDialog(QWidget* parent) override {
    if (others_) others_->RunKespaDialog(parent);
  }
  void RunPdfWizard(DataManager& hub, const char* title, QWidget* parent) override {
    PDFWizard wizard(&hub, parent, title ? title : "Export PDF");
    wizard.DoModal();
  }
  bool Offers(unsigned command) const override {
    return command == kCreatePdf || (others_ && others_->Offers(command));
  }

 private:
  CreationWizards* others_ = nullptr;
};

}  // namespace

// Registering again while this object is in the slot must not make it its own `others_`, or Offers
// would call itself without end for an unknown command. Being static, the object outlives every
// use of the slot's pointer while the program runs.
void RegisterPdfWizard() {
  static PdfCreationWizards wizards;
  if (CreationWizardsSlot() != &wizards) wizards.SetOthers(CreationWizardsSlot());
  CreationWizardsSlot() = &wizards;
}

}  // namespace create
