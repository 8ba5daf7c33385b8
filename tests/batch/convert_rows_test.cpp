// Convert File Format writing a page as its decoder delivers rows, on JPEGs made by
// ImageMagick: every output format that takes rows gives the very file the whole-page path
// writes (the page decoded whole, then encoded), a format option that needs the page whole
// falls back to that path, and a JPEG cut inside its scan still gets the decoder's line with
// nothing left behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "batch/convert_tool.h"
#include "batch/transform_and_save.h"
#include "batch_wizard_fixture.h"
#include "bundled_plugins.h"
#include "imaging/dib.h"
#include "plugins/image/decode_params.h"
#include "plugins/image/encode_session.h"
#include "plugins/image/encoder_options.h"
#include "plugins/image/image.h"
#include "plugins/plugin_abi.h"
#include "plugins/result_texts.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using batch_test::Bytes;

constexpr uint32_t kPng = PI_FORMAT_ID('P', 'N', 'G', 0);
constexpr uint32_t kTif = PI_FORMAT_ID('T', 'I', 'F', 0);
constexpr uint32_t kWebp = PI_FORMAT_ID('W', 'E', 'B', 'P');

// Produces the same conversion in two ways, Convert through the batch tool and WholePage through
// the decoder and encoder directly, so that a test can compare the files byte for byte.
class ConvertRowsTest : public picora::test::BundledPlugInsSuite {
 protected:
  void SetUp() override { folder = picora::test::MakeTempDir("convert-rows"); }
  void TearDown() override { fs::remove_all(folder); }

  fs::path MakeJpeg(const std::string& name, const std::string& extra) {
    const fs::path path = folder / name;
    // Neither side is a multiple of JPEG's 8-pixel block (301 = 37 * 8 + 5, 203 = 25 * 8 + 3), so
    // the picture ends in partial blocks on both edges. `extra` is applied before the noise.
    const std::string command = "convert -size 301x203 gradient:'#204080'-'#f0c060' " + extra +
                                " +noise Gaussian -quality 90 '" + path.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return path;
  }

  // The tool's output for `source` in `out` (created for it); its result lines in `lines`.
  fs::path Convert(const fs::path& source, uint32_t format, const plugins::EncoderOptions& options,
                   const std::string& out, std::vector<std::string>& lines) {
    const fs::path target = folder / out;
    fs::create_directories(target);
    // Declared before the tool, which is given their addresses, so that they outlive it.
    std::list<std::string> changed, created, removed;
    batch::BatchToolConvert tool(nullptr, &changed, &created, &removed, "");
    tool.ApplyFormat(format);
    tool.EncoderOptions = options;
    tool.UseOutputFolder = 1, tool.Overwrite = 2, tool.PreserveTimeStamps = 0;
    tool.OutputFolder = target.string();
    tool.PrepareRunForPaths({source.string()});
    // Converts the only path, index 0, on this thread with no batch run behind it, so the results
    // can be collected right after.
    tool.ConvertFile(0, nullptr);
    tool.CollectResultLines();
    lines = tool.ResultLines;
    // An empty path tells the caller that the tool reported no created file.
    return created.empty() ? fs::path() : fs::path(created.front());
  }

  // What the page gives when decoded whole and then encoded: the path Convert took for every
  // page before it took rows.
  fs::path WholePage(const fs::path& source, uint32_t format,
                     const plugins::EncoderOptions& options, const std::string& name) {
    plugins::Image image(source.c_str());
    EXPECT_EQ(image.ReadAllPageInfo(), plugins::kImageOk);
    plugins::DecodeParams params;
    params.bitsPerPixel = 64;
    params.raw = 1;
    EXPECT_TRUE(image.DecodePage(params));
    // The pixels are owned here and stay alive until the encoder has finished with the record
    // filled from them.
    const std::unique_ptr<imaging::Dib> pixels = batch::TakePagePixels(image, 0);
    if (!pixels) return {};
    batch::PageRecord record;
    record.Fill(image, 0, *pixels, batch::EncoderFormatFlags(format));
    const fs::path path = folder / name;
    plugins::EncodeSession session;
    EXPECT_EQ(session.Open(format, path.c_str()), 0);
    EXPECT_EQ(session.AddPage(0, 1, &record.record, options.empty() ? nullptr : options.data(),
                              nullptr, nullptr, false),
              0);
    // The file is compared only after the session has been finished.
    EXPECT_EQ(session.Finish(nullptr, nullptr), 0);
    return path;
  }

  fs::path folder;
};

plugins::EncoderOptions WithValue(uint32_t format, std::size_t at, int32_t value) {
  plugins::EncoderOptions block = plugins::GetDefaultEncoderOptions(format);
  // `at` is a byte offset: a value at 12 needs a block of at least 16 bytes. A shorter block is
  // returned with its defaults unchanged. memcpy avoids any alignment demand on the byte buffer.
  if (block.size() >= at + sizeof value) std::memcpy(block.data() + at, &value, sizeof value);
  return block;
}

TEST_F(ConvertRowsTest, EveryFormatGivesTheFileOfTheWholePagePath) {
  const fs::path colour = MakeJpeg("colour.jpg", "");
  const fs::path grey = MakeJpeg("grey.jpg", "-colorspace Gray");
  // PNG {size, flags, compression, interlace, ...}, WebP {size, flags, lossless, quality}.
  const struct {
    const char* name;
    uint32_t format;
    plugins::EncoderOptions options;
  } cases[] = {
      {"png", kPng, WithValue(kPng, 8, 6)},
      {"png-interlaced", kPng, WithValue(kPng, 12, 1)},  // needs the page whole
      {"tif", kTif, plugins::GetDefaultEncoderOptions(kTif)},
      {"webp", kWebp, WithValue(kWebp, 12, 80)},
      {"webp-lossless", kWebp, WithValue(kWebp, 8, 1)},
  };
  for (const auto& c : cases) {
    for (const fs::path& source : {colour, grey}) {
      SCOPED_TRACE(std::string(c.name) + " from " + source.filename().string());
      std::vector<std::string> lines;
      // Gives each pair its own names: "png-colour" is the tool's folder and "png-colour-whole"
      // the file beside it, so no output meets another.
      const std::string out = std::string(c.name) + "-" + source.stem().string();
      const fs::path written = Convert(source, c.format, c.options, out, lines);
      // The message is evaluated only on failure, when there is a first line to read.
      EXPECT_TRUE(lines.empty()) << lines.front();
      ASSERT_FALSE(written.empty());
      const fs::path whole = WholePage(source, c.format, c.options, out + "-whole");
      ASSERT_FALSE(whole.empty());
      const std::string got = Bytes(written), want = Bytes(whole);
      // Keeps two equally empty or stunted files from passing as equal.
      EXPECT_GT(got.size(), 100u);
      // Compared inside EXPECT_TRUE so that a failure prints the two paths and not the binary
      // contents.
      EXPECT_TRUE(got == want) << written << " differs from " << whole;
    }
  }
}

TEST_F(ConvertRowsTest, AJpegCutInsideItsScanGetsTheDecodersLineAndLeavesNothing) {
  const fs::path source = MakeJpeg("cut.jpg", "");
  const std::string whole = Bytes(source);
  // The bytes were read beforehand, as opening truncates the file. The first half keeps the
  // headers, so page info still reads while decoding fails. The temporary stream closes at the end
  // of the statement, before the image is opened.
  std::ofstream(source, std::ios::binary | std::ios::trunc) << whole.substr(0, whole.size() / 2);
  std::string text;
  {
    plugins::Image image(source.c_str());
    ASSERT_EQ(image.ReadAllPageInfo(), plugins::kImageOk);
    plugins::DecodeParams params;
    params.bitsPerPixel = 64;
    params.raw = 1;
    ASSERT_FALSE(image.DecodePage(params)) << "the cut is inside the scan";
    text = image.GetErrorText();
    // The expected wording comes from the decoder itself: the image's own text, or else the text
    // for its last error code.
    if (text.empty()) plugins::GetDecoderErrorText(image.GetDecoder(), image.GetLastError(), text);
  }
  for (const uint32_t format : {kPng, kTif, kWebp}) {
    SCOPED_TRACE(format);
    std::vector<std::string> lines;
    const std::string out = "out-" + std::to_string(format);
    EXPECT_TRUE(
        Convert(source, format, plugins::GetDefaultEncoderOptions(format), out, lines).empty());
    // Has to stop the test on failure, since lines[0] is read next.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("cut.jpg"), std::string::npos) << lines[0];
    // An empty text would be found in any line at position 0, and the check after this would prove
    // nothing.
    ASSERT_FALSE(text.empty());
    EXPECT_NE(lines[0].find(text), std::string::npos) << lines[0];
    // Convert creates this folder before it converts, so it exists even when the conversion fails,
    // and each format has its own.
    EXPECT_TRUE(fs::is_empty(folder / out)) << "no output and no temporary file";
  }
}

}  // namespace
