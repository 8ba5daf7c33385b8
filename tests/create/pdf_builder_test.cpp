// The PDF build over pictures of a real catalog, made by ImageMagick: the three modes read
// back by qpdf, pdfinfo and pdftoppm, and builds that fail leaving what stood before.
#include "create/pdf/wizard/pdf_builder.h"

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "browser_window_fixture.h"
#include "create/pdf/wizard/pdf_build.h"
#include "create/pdf/wizard/pdf_options.h"
#include "model/data_manager.h"
#include "pdf_tools.h"
#include "platform/folders.h"
#include "slide_show_fixtures.h"
#include "swf_fixtures.h"
#include "test_env.h"
#include "test_tmpfs.h"

namespace {

namespace fs = std::filesystem;
using namespace create;
using namespace pdf_test;

// The options' own registry key, deleted before and after each test so that no test starts with
// values another one stored.
constexpr const char* kKey = "Software\\PicoraTest\\PDFBuild";

// "PDF…jpg" files of the private temporary folder.
int TemporaryJpegs() {
  // The name's prefix is enough here, whatever the extension. Tests compare the count before and
  // after a build to find files left behind.
  int count = 0;
  for (const auto& entry : fs::directory_iterator(platform::GetTempPath()))
    if (entry.path().filename().string().rfind("PDF", 0) == 0) ++count;
  return count;
}

// Opens a catalog, makes pictures on disk and runs builds over them. Build() uses a new PDFBuilder
// each time and copies its answers into members, so a test reads the last build's message and
// outputs after the builder is gone.
class PDFBuild : public browser_test::BrowserWindowFixture {
 protected:
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    OpenCatalog();
    platform::RegDeleteTree(platform::HKEY_CURRENT_USER, kKey);
    sources = picora::test::MakeTempDir("pdf-sources");
    out = picora::test::MakeTempDir("pdf-out");
    options = std::make_unique<PDFOptions>(kKey);
  }
  void TearDown() override {
    // Destroyed before the key is deleted, so that whatever the object still does with the key
    // cannot bring it back.
    options.reset();
    platform::RegDeleteTree(platform::HKEY_CURRENT_USER, kKey);
    BrowserWindowFixture::TearDown();
  }
  fs::path Picture(const std::string& name, int width, int height,
                   const std::vector<std::string>& colours) {
    const fs::path path = sources / name;
    // name may hold a folder, as in "one/a.jpg", which lets two pictures share a file name.
    fs::create_directories(path.parent_path());
    EXPECT_TRUE(slideshow_test::MakePicture(path, width, height, colours)) << name;
    return path;
  }
  PDFBuildRecord Record(const fs::path& path, int transition = -1) {
    return {hub->GetItem(path.string()), transition};
  }
  bool Build(int mode, const std::vector<PDFBuildRecord>& records, const fs::path& output) {
    PDFBuilder builder(show, images);
    // Fixed, so that a transition left to chance comes out the same in every run.
    builder.random = [] { return 3; };
    // positions is never cleared, so a second build in one test adds to the first one's list.
    builder.progress = [this](int position, int range) {
      positions.push_back(position);
      lastRange = range;
    };
    const bool built = builder.Build(mode, records, output.string(), *options);
    message = builder.FailureMessage();
    outputs = builder.Outputs();
    return built;
  }

  fs::path sources, out;
  std::unique_ptr<PDFOptions> options;
  PDFSlideShowExport show;
  PDFImageExport images;
  std::vector<int> positions;
  int lastRange = 0;
  std::string message;
  std::vector<std::string> outputs;
};

TEST_F(PDFBuild, ASlideShowTurnsEachPageWithThePreviousPicturesTransition) {
  const char* colours[] = {"red", "lime", "blue", "yellow", "magenta"};
  // Dissolve, Wipe, none, Split, Box: a page turns with the transition of the one before it.
  const int transitions[] = {2, 3, -1, 0, 8};
  std::vector<PDFBuildRecord> records;
  for (int i = 0; i < 5; ++i)
    records.push_back(Record(
        Picture(std::string(colours[i]) + ".jpg", 40 + i * 4, 30, {colours[i]}), transitions[i]));
  options->delay = 3;
  options->transitionTime = 2;
  const int temporariesBefore = TemporaryJpegs();
  const fs::path pdf = out / "show.pdf";
  ASSERT_TRUE(Build(PDFBuilder::kSlideShow, records, pdf)) << message;

  EXPECT_TRUE(QpdfClean(pdf));
  EXPECT_EQ(PageCount(pdf), 5);
  const fs::path qdf = out / "show.qdf";
  // QDF form with object streams off writes the objects as plain text, which the searches below
  // need.
  Tool({"qpdf", "--qdf", "--object-streams=disable", pdf.string(), qdf.string()});
  const std::string expanded = swf_test::ReadBytes(qdf);
  // Pages 1 to 5 take codes 8, 2, 3, -1 and 0: the first page wraps round to the last picture's
  // Box, and -1 appears as R, the PDF style that simply replaces the page.
  EXPECT_EQ(All(expanded, "/Trans <<[^>]*/S /(\\w+)"),
            (std::vector<std::string>{"Box", "Dissolve", "Wipe", "R", "Split"}));
  EXPECT_EQ(All(expanded, "/Dur (\\d+)"), (std::vector<std::string>(5, "3")));
  EXPECT_NE(expanded.find("app.fs.usePageTiming = true;"), std::string::npos);
  EXPECT_NE(expanded.find("/PageMode /FullScreen"), std::string::npos);
  EXPECT_EQ(MiddlePixel(pdf, 2), "0 255 0");
  EXPECT_EQ(TemporaryJpegs(), temporariesBefore);
  EXPECT_EQ(positions.front(), 1);
  EXPECT_EQ(positions.back(), lastRange);
  EXPECT_TRUE(show.Images().empty());
}

TEST_F(PDFBuild, OneDocumentHoldsEveryPageInListOrder) {
  // Three records give five pages: one from the JPEG, three from the TIFF and one from the PNG,
  // kept together in that order.
  const std::vector<PDFBuildRecord> records = {
      Record(Picture("a.jpg", 40, 30, {"red"})),
      Record(Picture("pages.tif", 32, 24, {"lime", "blue", "yellow"})),
      Record(Picture("c.png", 20, 20, {"white"})),
  };
  const fs::path pdf = out / "all.pdf";
  ASSERT_TRUE(Build(PDFBuilder::kOneDocument, records, pdf)) << message;
  EXPECT_TRUE(QpdfClean(pdf));
  EXPECT_EQ(PageCount(pdf), 5);
  const std::string colours[] = {"255 0 0", "0 255 0", "0 0 255", "255 255 0", "255 255 255"};
  for (int page = 1; page <= 5; ++page) EXPECT_EQ(MiddlePixel(pdf, page), colours[page - 1]);
  // Full screen belongs to the slide show mode; a plain document must not ask for it.
  EXPECT_EQ(swf_test::ReadBytes(pdf).find("/PageMode"), std::string::npos);
}

TEST_F(PDFBuild, OnePdfPerPageNeverOverwritesAnotherPageOfTheRun) {
  const std::vector<PDFBuildRecord> records = {
      Record(Picture("one/a.jpg", 40, 30, {"red"})),
      Record(Picture("two/a.jpg", 40, 30, {"lime"})),
      Record(Picture("one/a.tif", 40, 30, {"blue"})),
      Record(Picture("scan.tif", 40, 30, {"yellow", "white"})),
  };
  const std::vector<std::string> planned = PDFBuilder::PlannedNames(records);
  EXPECT_EQ(planned,
            (std::vector<std::string>{"a.pdf", "a_2.pdf", "a_3.pdf", "scan_1.pdf", "scan_2.pdf"}));
  EXPECT_FALSE(HasExistingOutputs(out.string(), planned));
  // In this mode the output is the folder, not a file.
  ASSERT_TRUE(Build(PDFBuilder::kDocumentPerPage, records, out)) << message;
  ASSERT_EQ(outputs.size(), 5u);
  const std::string colours[] = {"255 0 0", "0 255 0", "0 0 255", "255 255 0", "255 255 255"};
  for (std::size_t i = 0; i < 5; ++i) {
    // Outputs, plan and pages run in the same order, so index i fits all three: a_2.pdf is at 1
    // and must be lime, the picture from two/.
    EXPECT_EQ(outputs[i], (out / planned[i]).string());
    EXPECT_TRUE(QpdfClean(outputs[i]));
    EXPECT_EQ(PageCount(outputs[i]), 1);
    EXPECT_EQ(MiddlePixel(outputs[i], 1), colours[i]);
  }
  EXPECT_TRUE(HasExistingOutputs(out.string(), planned));
  std::string message;
  EXPECT_EQ(PDFBuilder::CheckExistingOutputs(records, out.string(), &message),
            PDFBuilder::kExisting);
  // The sources folder holds pictures of the same names but no PDFs, so nothing stands in the way.
  EXPECT_EQ(PDFBuilder::CheckExistingOutputs(records, sources.string(), &message),
            PDFBuilder::kNone);
  // A picture spoilt since it was chosen is reported, never thrown out of the page.
  picora::test::WriteFile(sources / "scan.tif", "not a picture any more");
  // The earlier PDFs are still in out, yet the unreadable picture decides the answer.
  EXPECT_EQ(PDFBuilder::CheckExistingOutputs(records, out.string(), &message),
            PDFBuilder::kUnreadable);
  EXPECT_EQ(message, "PDF Build Error: " + (sources / "scan.tif").string() + " is invalid.");
}

TEST_F(PDFBuild, AFailedBuildLeavesWhatStoodBefore) {
  const fs::path good = Picture("good.jpg", 40, 30, {"red"});
  const fs::path spoilt = Picture("spoilt.jpg", 40, 30, {"blue"});
  const fs::path notPicture = sources / "notes.txt";
  picora::test::WriteFile(notPicture, "not a picture");
  struct Row {
    const char* what;
    int mode;
    std::vector<fs::path> pictures;
    // A function, because each row that runs empties out at its end: a file prepared up front
    // would be gone by the time its own row came.
    std::function<fs::path()> output;  // prepares the failure
    int expectMessage;  // 1 a message, 0 none, -1 either (the free-space check or the write)
    const char* mount = nullptr;  // options of a tmpfs at out/"fs"
    unsigned long mountFlags = 0;
  };
  // Larger than the full disk, but not than its free-space check at the time it is made.
  const fs::path big = sources / "big.jpg";
  fs::copy_file(swf_test::MakeJpeg(1000, 1000, "plasma:fractal").path, big);
  const std::string before = "an earlier PDF";
  const Row rows[] = {
      {"a spoilt picture, one document",
       PDFBuilder::kOneDocument,
       {good, spoilt},
       [&] {
         picora::test::WriteFile(out / "all.pdf", before);
         return out / "all.pdf";
       },
       1},
      {"a spoilt picture after pages were written, one PDF per page",
       PDFBuilder::kDocumentPerPage,
       {good, spoilt},
       [&] {
         // good.pdf comes first in the run and has to be gone again once the second picture fails,
         // while the earlier spoilt.pdf keeps its contents.
         picora::test::WriteFile(out / "spoilt.pdf", before);
         return out;
       },
       1},
      {"a read-only folder",
       PDFBuilder::kOneDocument,
       {good, good},
       [&] { return out / "fs" / "all.pdf"; },
       1,
       "size=1m",
       MS_RDONLY},
      {"a full disk",
       PDFBuilder::kDocumentPerPage,
       {good, big},
       [&] { return out / "fs"; },
       -1,
       "size=64k"},
      {"a single item that is no picture",
       PDFBuilder::kOneDocument,
       {notPicture},
       [&] { return out / "all.pdf"; },
       0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::unique_ptr<create_test::TestTmpfs> tmpfs;
    if (row.mount) {
      tmpfs = std::make_unique<create_test::TestTmpfs>(out / "fs", row.mount, row.mountFlags);
      if (!tmpfs->Mounted()) {
        std::printf("[ SKIPPED  ] %s: no tmpfs can be mounted here: %s\n", row.what,
                    tmpfs->Error().c_str());
        continue;
      }
    }
    // Done before the spoiling below: the items must be looked up while the file is still a
    // picture.
    std::vector<PDFBuildRecord> records;
    for (const fs::path& picture : row.pictures) records.push_back(Record(picture));
    const fs::path output = row.output();
    // Spoilt after it was chosen: its item still says it is a picture.
    picora::test::WriteFile(spoilt, std::string(700, 'x'));
    // One line per entry, with the contents of files, so a changed file is noticed as well as a
    // new or missing one. Sorted, since the iterator's order is not fixed.
    const auto tree = [&] {
      std::vector<std::string> names;
      for (const auto& entry : fs::recursive_directory_iterator(out)) {
        std::string line = fs::relative(entry.path(), out).string();
        if (entry.is_regular_file()) line += " " + swf_test::ReadBytes(entry.path());
        names.push_back(line);
      }
      std::sort(names.begin(), names.end());
      return names;
    };
    // Taken after the output is prepared and the picture spoilt, so that a difference afterwards
    // comes from the build.
    const auto standing = tree();
    const int temporaries = TemporaryJpegs();
    EXPECT_FALSE(Build(row.mode, records, output));
    // A single item that is no picture makes Build() answer false with no message, so false alone
    // does not mean there is text to show.
    if (row.expectMessage >= 0) {
      EXPECT_EQ(!message.empty(), row.expectMessage == 1) << message;
    }
    EXPECT_EQ(tree(), standing);
    EXPECT_EQ(TemporaryJpegs(), temporaries);
    // Unmounted before the folder is emptied, because a folder that is still a mount point cannot
    // be removed.
    tmpfs.reset();
    fs::remove_all(out);
    fs::create_directories(out);
    // A good picture again, so that the next row's item is made from a readable file.
    Picture("spoilt.jpg", 40, 30, {"blue"});
  }
}

}  // namespace
