// The PDF build's own pieces: pages re-encoded as temporary JPEGs from pictures real tools
// made, the transitions pages get, and the names of the one-PDF-per-page mode.
#include "create/pdf/wizard/pdf_build.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bundled_plugins.h"
#include "platform/folders.h"
#include "plugins/image/image.h"
#include "swf_fixtures.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using namespace create;

// The "PDF…jpg" files of the private temporary folder.
std::vector<std::string> TemporaryJpegs() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(platform::GetTempPath())) {
    const std::string name = entry.path().filename();
    if (name.rfind("PDF", 0) == 0 && entry.path().extension() == ".jpg") names.push_back(name);
  }
  return names;
}

// Has ImageMagick write a picture in the format that the name's extension asks for. The path comes
// back whether or not the tool worked, so callers must find out themselves, here by fs::exists()
// or Open().
fs::path Convert(const fs::path& folder, const std::string& name,
                 const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {"/usr/bin/env", "convert"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  argv.push_back((folder / name).string());
  swf_test::CommandOutput(argv);
  return folder / name;
}

using PDFConvertPage = picora::test::BundledPlugInsSuite;

TEST_F(PDFConvertPage, EveryPageBecomesAJpegOfItsOwnSize) {
  const fs::path folder = picora::test::MakeTempDir("sources");
  struct Row {
    const char* what;
    fs::path source;
    int page;
    int width, height, colourKind;
  };
  // Pages count from 0, so page 1 is the TIFF's second. Its two pages differ in size, 30x20 and
  // 50x24, which shows which one was converted. colourKind is 0 for the colour pictures and 1 for
  // the grey one.
  const Row rows[] = {
      {"a colour JPEG", Convert(folder, "colour.jpg", {"-size", "40x30", "xc:#c03020"}), 0, 40, 30,
       0},
      {"a grey PNG",
       Convert(folder, "grey.png",
               {"-size", "20x10", "gradient:", "-colorspace", "Gray", "-type", "Grayscale"}),
       0, 20, 10, 1},
      {"the second page of a TIFF",
       Convert(folder, "pages.tif", {"-size", "30x20", "xc:red", "-size", "50x24", "xc:blue"}), 1,
       50, 24, 0},
  };
  const plugins::EncoderOptions defaults;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ASSERT_TRUE(fs::exists(row.source));
    plugins::Image image(row.source.string().c_str());
    ASSERT_EQ(image.Open(), plugins::kImageOk);
    const PDFImageEntry entry = ConvertPage(image, row.page, defaults);
    EXPECT_EQ(entry.width, row.width);
    EXPECT_EQ(entry.height, row.height);
    EXPECT_EQ(entry.colourKind, row.colourKind);
    EXPECT_EQ(entry.bitsPerComponent, 8);
    EXPECT_EQ(entry.byteSize, static_cast<std::int32_t>(fs::file_size(entry.jpegPath)));
    // The right side relies on GetTempPath() ending in a separator: parent_path() of "/t/x/" is
    // "/t/x", the folder itself, but of "/t/x" it would be "/t".
    EXPECT_EQ(fs::path(entry.jpegPath).parent_path(),
              fs::path(platform::GetTempPath()).parent_path());
    EXPECT_EQ(swf_test::ReadBytes(entry.jpegPath).substr(0, 2), "\xFF\xD8");
    // ConvertPage leaves the file to its caller, so the test removes it.
    fs::remove(entry.jpegPath);
  }
}

TEST_F(PDFConvertPage, APictureThatCannotBeDecodedNamesItselfAndLeavesNoJpeg) {
  const fs::path folder = picora::test::MakeTempDir("broken");
  const fs::path jpeg = Convert(folder, "cut.jpg", {"-size", "400x300", "plasma:fractal"});
  plugins::Image image(jpeg.string().c_str());
  // Must succeed on the good file, so that the failure comes from ConvertPage and not from
  // opening.
  ASSERT_EQ(image.Open(), plugins::kImageOk);
  // Spoilt after the picture was opened, as a file changed on disk after it was chosen.
  picora::test::WriteFile(jpeg, std::string(600, 'x'));
  const auto before = TemporaryJpegs();
  try {
    ConvertPage(image, 0, {});
    ADD_FAILURE() << "a page was made of a spoilt picture";
  } catch (const PDFBuildException& e) {
    EXPECT_EQ(e.Path(), jpeg.string());
  }
  EXPECT_EQ(TemporaryJpegs(), before);
}

TEST(PDFBuildNames, APageGetsItsTransitionAndItsName) {
  // -2 takes its style from the random function: 0 gives 1, 9 gives 5 and 12 gives 3, which fits
  // the value modulo 5 plus 1 (12 % 5 + 1 = 3). Both -1 and 5 give 7.
  const struct {
    int transition, random, style;
  } transitions[] = {{0, 0, 1},  {1, 0, 2}, {2, 0, 5},  {3, 0, 4},  {8, 0, 3},
                     {-1, 0, 7}, {5, 0, 7}, {-2, 0, 1}, {-2, 9, 5}, {-2, 12, 3}};
  for (const auto& row : transitions)
    EXPECT_EQ(TransitionStyleFor(row.transition, [&] { return row.random; }), row.style)
        << row.transition << " " << row.random;

  // page counts from 0 but names count from 1, and the number is added where there are several
  // pages. Only the last dot of the file name starts an extension; a dot in the folder, as in
  // "/p.d/noext", does not.
  const struct {
    const char* path;
    int page, pages;
    const char* name;
  } names[] = {{"/p/scan.tif", 0, 2, "scan_1.pdf"},
               {"/p/scan.tif", 1, 2, "scan_2.pdf"},
               {"/p/b.jpg", 0, 1, "b.pdf"},
               {"/p.d/noext", 0, 1, "noext.pdf"},
               {"/p/two.dots.png", 0, 1, "two.dots.pdf"}};
  for (const auto& row : names) EXPECT_EQ(OutputNameFor(row.path, row.page, row.pages), row.name);
}

TEST(PDFBuildNames, ARunNeverGivesTwoPagesTheSameFile) {
  // A taken name gets the first free number from 2 up. Names are compared without regard to case:
  // A.bmp would be A.pdf, which meets a.pdf, then A_2 and A_3 meet names already given, so it gets
  // A_4.pdf but keeps its capital.
  const std::vector<std::string> planned = PlanOutputNames({{"/one/a.jpg", 1},
                                                            {"/two/a.jpg", 1},
                                                            {"/one/a.tif", 1},
                                                            {"/one/a_2.png", 2},
                                                            {"/one/A.bmp", 1}});
  EXPECT_EQ(planned, (std::vector<std::string>{"a.pdf", "a_2.pdf", "a_3.pdf", "a_2_1.pdf",
                                               "a_2_2.pdf", "A_4.pdf"}));

  const fs::path folder = picora::test::MakeTempDir("outputs");
  EXPECT_FALSE(HasExistingOutputs(folder.string(), planned));
  // The third planned name, not only the first, is checked.
  picora::test::WriteFile(folder / "a_3.pdf", "x");
  EXPECT_TRUE(HasExistingOutputs(folder.string(), planned));
  EXPECT_TRUE(HasExistingOutputs(folder.string() + "/", planned));
}

}  // namespace
