// Metadata between image files and items: EXIF values read by the bundled decoder into the
// item's fields, and edited values written back into the file, checked with exiftool.
#include "browse/metadata_import.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "browse/metadata_manager.h"
#include "browse/metadata_tables.h"
#include "bundled_plugins.h"
#include "platform/datetime.h"
#include "plugins/image/image.h"
#include "plugins/image/metadata.h"
#include "plugins/plugin_manager.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;

// Runs a command through the shell and gives back its standard output. The exit status is dropped,
// and a pipe that cannot be opened gives an empty string, so a failing tool shows up as a mismatch
// in the comparing test.
std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    // fread gives 0 at the end of the output or on an error, which ends the loop; a partly filled
    // buffer is appended with its real length n.
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  // The trailing newlines are gone by here, so a tag value printed on its own line compares equal
  // to a plain literal such as "640".
  return out;
}

// Single quotes keep blanks and shell characters in the path literal. The path itself must not
// contain a single quote, since nothing is escaped.
std::string Quote(const fs::path& p) {
  return "'" + p.string() + "'";
}

// An item that records what the import writes instead of storing it.
class RecordingItem : public CDirEntry {
 public:
  explicit RecordingItem(const std::string& path) : CDirEntry(path, nullptr) {}
  // Keeps the last value per group and code and reports success, so the importer carries on as
  // after a stored write. A field written twice has one entry in the map but raises count by two.
  bool SetFieldValue(int group, int code, const MetadataValue& value, int) override {
    writes[{group, code}] = value;
    ++count;
    return true;
  }
  std::map<std::pair<int, int>, MetadataValue> writes;
  int count = 0;
};

// The client field of an EXIF tag: its group and code.
std::pair<int, int> FieldOf(std::uint16_t tag) {
  // The failures here are EXPECTs because ASSERT cannot be used in a function that returns a
  // value. After a failed lookup the code stays -1 and the test goes on, with the tag number in
  // its message.
  int code = -1;
  ExifTagRow row{};
  EXPECT_TRUE(CMetadataManager::LookupExifTag(tag, code)) << tag;
  EXPECT_TRUE(CMetadataManager::GetExifTagRow(tag, row)) << tag;
  // The group is not part of the lookup result; it is derived from the class in the tag's row.
  return {GroupOfExifClass(row.tagClass), code};
}

// The fixture gives each test its own manager and a fresh directory, so field types and files
// changed by one test do not reach the next.
class MetadataImport : public picora::test::BundledPlugInsSuite {
 protected:
  void SetUp() override {
    dir_ = picora::test::MakeTempDir("metadata-import");
    // Without a catalog every field reads as text; give the numeric ones the types the
    // catalog's field sets give them.
    for (auto [tag, type] :
         {std::pair{34855, kMetaInt}, std::pair{33434, kMetaRational}, std::pair{33437, kMetaReal},
          std::pair{40962, kMetaInt}, std::pair{36867, kMetaDateTime}}) {
      const auto [group, code] = FieldOf(std::uint16_t(tag));
      // The types decide which kind of value an import stores: 33434 becomes a rational, while
      // 33437 becomes a real even though the file holds a fraction for both.
      if (MetadataField* field = manager_.GetField(group, code)) field->SetType(type);
    }
  }

  // A JPEG made by ImageMagick, without any metadata.
  fs::path Plain(const std::string& name) {
    // The 64x48 gradient is generated, so no sample file is needed, and -strip removes whatever
    // metadata the converter would add. The tests of an image without EXIF depend on that.
    const fs::path file = dir_ / name;
    EXPECT_EQ(std::system(("convert -size 64x48 gradient:red-blue -strip " + Quote(file)).c_str()),
              0);
    return file;
  }
  // The same, tagged by exiftool as a camera would.
  fs::path Tagged(const std::string& name) {
    const fs::path file = Plain(name);
    // The # after Flash makes exiftool take 25 as the raw number instead of a description.
    // -overwrite_original keeps it from leaving a backup copy beside the file. The string ends in
    // a blank because the quoted path is appended to it.
    const std::string tags =
        "exiftool -q -overwrite_original -Make='Zeta Optics' -Model='ZX 100' "
        "-ExposureTime=1/250 -FNumber=2.8 -ISO=200 -Flash#=25 -DateTimeOriginal='2024:05:06 "
        "07:08:09' -GPSLatitude='35 30 0' -GPSLatitudeRef=N -UserComment='hello there' ";
    EXPECT_EQ(std::system((tags + Quote(file)).c_str()), 0);
    return file;
  }
  // -s3 prints the bare value without the tag's name. A tag missing from the file prints nothing,
  // so the result is empty.
  std::string Tag(const fs::path& file, const std::string& tag) {
    return Shell("exiftool -s3 -" + tag + " " + Quote(file));
  }

  CMetadataManager manager_;
  fs::path dir_;
};

// Group and code are both -1 here, and a single call brings in several fields; the tests below
// pass a real pair to import one field.
TEST_F(MetadataImport, ValuesOfATaggedJpegReachTheItem) {
  const fs::path file = Tagged("tagged.jpg");
  plugins::Image image(file.c_str());
  auto item = std::make_shared<RecordingItem>(file.string());
  ASSERT_TRUE(ReadImageMetadataIntoItem(&image, item, -1, -1, &manager_, 1, 2));

  // A field that was not written gives an empty string, so a missing value fails the comparison
  // instead of dereferencing the end of the map.
  auto text = [&](std::uint16_t tag) {
    std::string out;
    const auto found = item->writes.find(FieldOf(tag));
    if (found != item->writes.end()) found->second.FormatExifValue(out);
    return out;
  };
  EXPECT_EQ(text(271), "Zeta Optics");
  EXPECT_EQ(text(272), "ZX 100");
  const auto iso = item->writes.find(FieldOf(34855));
  // This must be an ASSERT: the next lines dereference the iterator.
  ASSERT_NE(iso, item->writes.end());
  std::int32_t isoValue = 0;
  EXPECT_TRUE(iso->second.GetInt(isoValue));
  EXPECT_EQ(isoValue, 200);
  // Exposure time and aperture as the fractions the file holds.
  for (auto [tag, num, den] : {std::tuple{33434, 1, 250}, std::tuple{33437, 28, 10}}) {
    const auto found = item->writes.find(FieldOf(std::uint16_t(tag)));
    ASSERT_NE(found, item->writes.end()) << tag;
    MetadataRational r;
    double real = 0;
    // SetUp makes 33434 rational and 33437 real, so both branches are used. 1/250 is compared as a
    // quotient of its parts, and 28/10 as the real 2.8 within 1e-9. Comparing quotients also
    // accepts a reduced fraction such as 14/5.
    if (found->second.GetRational(r)) {
      EXPECT_DOUBLE_EQ(double(r.numerator) / r.denominator, double(num) / den) << tag;
    } else {
      ASSERT_TRUE(found->second.GetReal(real)) << tag;
      EXPECT_NEAR(real, double(num) / den, 1e-9) << tag;
    }
  }
  // The date taken as the file's local time, unchanged.
  const auto taken = item->writes.find(FieldOf(36867));
  ASSERT_NE(taken, item->writes.end());
  FILETIME ft{};
  SYSTEMTIME st{};
  ASSERT_TRUE(taken->second.GetDateTime(ft));
  ASSERT_TRUE(platform::FileTimeToSystemTime(&ft, &st));
  // Comparing the six parts as vectors shows the whole date in one failure message, and a shift by
  // a time zone would change the hour.
  EXPECT_EQ((std::vector<int>{st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond}),
            (std::vector<int>{2024, 5, 6, 7, 8, 9}));
}

TEST_F(MetadataImport, AFieldTheImageLacksIsClearedOnlyForReasonsZeroAndFour) {
  const fs::path file = Tagged("lacking.jpg");
  const auto artist = FieldOf(315);  // not in the file
  // The file and the field stay the same and the reason alone varies. The call succeeds in the
  // three cases, so its result does not tell whether the field was cleared.
  for (auto [reason, cleared] : {std::pair{0, true}, std::pair{4, true}, std::pair{1, false}}) {
    plugins::Image image(file.c_str());
    auto item = std::make_shared<RecordingItem>(file.string());
    ASSERT_TRUE(
        ReadImageMetadataIntoItem(&image, item, artist.first, artist.second, &manager_, reason, 2));
    const auto found = item->writes.find(artist);
    EXPECT_EQ(found != item->writes.end(), cleared) << reason;
    if (found != item->writes.end()) {
      // Clearing is a write of an unset value, which differs from no write: the entry exists in
      // the map but holds nothing.
      EXPECT_FALSE(found->second.IsSet());
    }
  }
  // An image without metadata, or none at all, imports nothing.
  const fs::path plain = Plain("plain.jpg");
  plugins::Image image(plain.c_str());
  auto item = std::make_shared<RecordingItem>(plain.string());
  // Reason 0 cleared the field above, but here the call returns false before writing, which the
  // count of 0 below confirms for both calls.
  EXPECT_FALSE(
      ReadImageMetadataIntoItem(&image, item, artist.first, artist.second, &manager_, 0, 2));
  EXPECT_FALSE(ReadImageMetadataIntoItem(nullptr, item, -1, -1, &manager_, 0, 2));
  EXPECT_EQ(item->count, 0);
}

TEST_F(MetadataImport, RationalFieldsReadOnlyFractionsWithValues) {
  const auto exposure = FieldOf(33434);
  const MetadataField* field = manager_.GetField(exposure.first, exposure.second);
  ASSERT_NE(field, nullptr);
  auto item = std::make_shared<RecordingItem>("/x.jpg");
  const std::uint32_t fraction[2] = {1, 250};
  const std::uint16_t shortValue = 7;
  // This item has the right tag and type but no value, while the next has a value of the wrong
  // type. Both must be refused without touching the item.
  const plugins::MetadataItem empty(33434, PI_TYPE_RATIONAL);
  const plugins::MetadataItem wrongType(33434, PI_TYPE_SHORT, 1, &shortValue);
  const plugins::MetadataItem good(33434, PI_TYPE_RATIONAL, 1, fraction);
  ImportItemValue(empty, exposure.first, exposure.second, item, field, 2);
  ImportItemValue(wrongType, exposure.first, exposure.second, item, field, 2);
  EXPECT_EQ(item->count, 0);
  ImportItemValue(good, exposure.first, exposure.second, item, field, 2);
  // The count was still 0 after the two refused items, so this one write comes from the good
  // fraction.
  ASSERT_EQ(item->count, 1);
  MetadataRational r;
  ASSERT_TRUE(item->writes[exposure].GetRational(r));
  // The parts are compared, not the quotient, so the fraction must arrive unreduced and unrounded.
  EXPECT_EQ(r, (MetadataRational{1, 250}));
}

TEST_F(MetadataImport, WriteBackIntoAFileWithoutExif) {
  const fs::path file = Plain("fresh.jpg");
  const auto artist = FieldOf(315), width = FieldOf(40962), comment = FieldOf(37510),
             caption = FieldOf(270);
  const MetadataField* artistField = manager_.GetField(artist.first, artist.second);
  const MetadataField* widthField = manager_.GetField(width.first, width.second);
  const MetadataField* commentField = manager_.GetField(comment.first, comment.second);
  ASSERT_TRUE(artistField && widthField && commentField);
  // Codes and values run in parallel: entry i of one belongs to entry i of the other, and the
  // count passed below covers both arrays.
  const int codes[] = {artist.second, width.second, comment.second};
  const MetadataValue values[] = {MetadataValue(std::string("Ann Lee"), artistField),
                                  MetadataValue(std::int32_t(640), widthField),
                                  MetadataValue(std::string("sunny day"), commentField)};
  ASSERT_TRUE(WriteMetadataToImage(file.string(), codes, values, 3, &manager_));
  EXPECT_EQ(Tag(file, "Artist"), "Ann Lee");
  EXPECT_EQ(Tag(file, "ExifImageWidth"), "640");
  EXPECT_EQ(Tag(file, "UserComment"), "sunny day");
  // Decoding the whole picture shows that the inserted metadata left the JPEG readable. The output
  // is discarded and the exit status alone counts.
  EXPECT_EQ(std::system(("djpeg " + Quote(file) + " >/dev/null 2>&1").c_str()), 0);
  (void)caption;
}

TEST_F(MetadataImport, AnEditChangesOnlyItsTag) {
  const fs::path file = Tagged("edited.jpg");
  // -a lists duplicate tags too and -G1 names the directory of each, so a tag that was doubled or
  // moved to another directory changes the listing.
  const std::string listing = "exiftool -a -G1 -s -EXIF:all -GPS:all ";
  const std::string before = Shell(listing + Quote(file));
  const auto model = FieldOf(272);
  const MetadataField* modelField = manager_.GetField(model.first, model.second);
  ASSERT_NE(modelField, nullptr);
  const int codes[] = {model.second};
  const MetadataValue values[] = {MetadataValue(std::string("ZX 200"), modelField)};
  ASSERT_TRUE(WriteMetadataToImage(file.string(), codes, values, 1, &manager_));
  std::string expected = before;
  const std::string old = "ZX 100", now = "ZX 200";
  // The expected listing is the old one with the model replaced, so a change to another listed tag
  // fails the comparison. The old text must be present: replace throws when find returns npos.
  expected.replace(expected.find(old), old.size(), now);
  EXPECT_EQ(Shell(listing + Quote(file)), expected);
  EXPECT_EQ(std::system(("djpeg " + Quote(file) + " >/dev/null 2>&1").c_str()), 0);
}

TEST_F(MetadataImport, NothingToWriteOrNoImageLeavesTheFile) {
  const fs::path file = Plain("untouched.jpg");
  // The bytes are taken before the first call, since the tests below compare the file with this
  // state.
  const std::string bytes = picora::test::ReadFile(file);
  // A field without a tag (no place in the file) is skipped: nothing was set.
  EXPECT_FALSE(WriteMetadataToImage(file.string(), nullptr, nullptr, 0, &manager_));
  EXPECT_FALSE(
      WriteMetadataToImage((dir_ / "missing.jpg").string(), nullptr, nullptr, 0, &manager_));
  EXPECT_EQ(picora::test::ReadFile(file), bytes);
  // Root may write to a file despite its permission bits, so the refused write can be tested for
  // other users only.
  if (::geteuid() != 0) {
    const auto artist = FieldOf(315);
    const int codes[] = {artist.second};
    const MetadataValue values[] = {
        MetadataValue(std::string("X"), manager_.GetField(artist.first, artist.second))};
    // Owner read alone makes the write fail but still lets ReadFile compare the bytes afterwards.
    fs::permissions(file, fs::perms::owner_read);
    EXPECT_FALSE(WriteMetadataToImage(file.string(), codes, values, 1, &manager_));
    EXPECT_EQ(picora::test::ReadFile(file), bytes);
  }
}

}  // namespace
