// The backup descriptor "Picora.bkup": the writer's bytes line by line with the closing NUL,
// a read-back equal to what was written, the reader's edge cases as one table, and a file
// that is no descriptor (too large, a folder) refused without reading it whole.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <functional>

#include "maintenance/backup/backup_descriptor.h"
#include "maintenance/backup/backup_set.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using namespace maintenance;

// Writes a backup record as a descriptor file, compares the bytes with the expected text and reads
// them back into a second record. SampleSet is the record that the writing tests share, with
// values chosen to strain the format, such as a name that holds the separator. The reader is then
// given hand-made bytes from a table, and paths that are no descriptor. Both functions return 1
// for success and 0 for failure, and a failed read may still have filled some fields.
CDBBackupRec SampleSet() {
  CDBBackupRec set;
  // The name contains the separator itself, so a line has to be split at its first "::" for the
  // name to come back whole.
  set.setName = "Trip::May";
  set.unitDate = DBDateTime::FromValue(127000000000000123ull);
  set.setId = 7;
  set.unitId = 12;
  set.span = 0;
  set.rootFolderId = -3;
  // The file holds this in decimal: 0x242 is 512 + 64 + 2, hence "RootFlags::578".
  set.setType = 0x242;
  set.setFolder = "/home/mara/Photos/2004";
  set.location = "/backups/PicoraBK_2004-10-06";
  set.serial = 0;
  SetDefault(set, true);
  SetUpdateNumber(set, 3);
  SetMaster(set, false);
  return set;
}

TEST(BackupDescriptor, LinesInOrderThenOneNul) {
  // An empty folder text still gets its line, as "My Documents::" in the expected bytes shows.
  DescriptorFolders folders{"/home/mara/Desktop", "", "/home/mara/Pictures", "", ""};
  const fs::path dir = picora::test::MakeTempDir("descriptor");
  ASSERT_EQ(WriteDescriptorFile(dir.string(), SampleSet(), folders), 1);
  const std::string bytes = picora::test::ReadFile(dir / kDescriptorName);
  const std::string expected =
      "Name::Trip::May\n"
      "Date::127000000000000123\n"
      "RootID::7\n"
      "UnitID::12\n"
      "SpanID::0\n"
      "RootFolderID::-3\n"
      "RootFlags::578\n"
      "RootFolder::/home/mara/Photos/2004\n"
      "BackupPath::/backups/PicoraBK_2004-10-06\n"
      "Default::TRUE\n"
      "SerialNumber::0\n"
      "Desktop::/home/mara/Desktop\n"
      "My Documents::\n"
      "My Pictures::/home/mara/Pictures\n"
      "Label::\n"
      "Update No::3\n"
      "Master::FALSE\n";
  // The NUL is appended as a counted string, because one written inside the literal would end the
  // text there.
  EXPECT_EQ(bytes, expected + std::string(1, '\0'));
  EXPECT_EQ(fs::file_size(dir / kDescriptorName), expected.size() + 1);

  CDBBackupRec read;
  ASSERT_EQ(ReadDescriptorFile((dir / kDescriptorName).string(), read), 1);
  const CDBBackupRec written = SampleSet();
  EXPECT_EQ(read.setName, written.setName);
  EXPECT_EQ(read.unitDate.Value(), written.unitDate.Value());
  EXPECT_EQ(read.setId, 7);
  EXPECT_EQ(read.unitId, 12);
  EXPECT_EQ(read.rootFolderId, -3);
  EXPECT_EQ(read.setType, 0x242);
  EXPECT_EQ(read.setFolder, written.setFolder);
  EXPECT_EQ(read.location, written.location);
  EXPECT_TRUE(IsDefault(read));
  EXPECT_EQ(UpdateNumber(read), 3);
  EXPECT_FALSE(IsMaster(read));
  EXPECT_EQ(SpecialFolderText(read, SpecialFolder::kDesktop), "/home/mara/Desktop");
  EXPECT_EQ(SpecialFolderText(read, SpecialFolder::kMyPictures), "/home/mara/Pictures");
  // The expected bytes hold no line for this folder, so it reads back empty.
  EXPECT_EQ(SpecialFolderText(read, SpecialFolder::kMyMusic), "");
}

TEST(BackupDescriptor, ReaderCases) {
  // The check is left null where no field is worth testing, and the loop skips it then. A result
  // of 0 can still have a check, since fields read before the failure stay.
  struct Case {
    const char* what;
    std::string bytes;
    int result;
    std::function<void(const CDBBackupRec&)> check;
  };
  // Rows with a NUL inside pass their length, as a string built from a bare literal would stop at
  // the first NUL. In the first row 12 counts the ten characters of "Name::a::b", the line feed
  // and the NUL.
  const std::vector<Case> cases = {
      {"value holding ::", std::string("Name::a::b\n\0", 12), 1,
       [](const CDBBackupRec& r) { EXPECT_EQ(r.setName, "a::b"); }},
      {"no trailing NUL, last line without LF", "Name::x\nUpdate No::4", 1,
       [](const CDBBackupRec& r) {
         EXPECT_EQ(r.setName, "x");
         EXPECT_EQ(UpdateNumber(r), 4);
       }},
      {"text after the NUL is not read", std::string("Name::x\n\0Bare\n", 15), 1,
       [](const CDBBackupRec& r) { EXPECT_EQ(r.setName, "x"); }},
      {"a bare word fails the read, the fields before stay", "Name::y\nBare\nRootID::5\n", 0,
       [](const CDBBackupRec& r) {
         EXPECT_EQ(r.setName, "y");
         // The RootID line comes after the bare word, so it is not reached and the id keeps its
         // starting value.
         EXPECT_EQ(r.setId, 0);
       }},
      {"lower-case true is false", "Default::true\nMaster::TRUE\n", 1,
       [](const CDBBackupRec& r) {
         EXPECT_FALSE(IsDefault(r));
         EXPECT_TRUE(IsMaster(r));
       }},
      {"UnitFlags 1 is the master flag", "UnitFlags::1\n", 1,
       [](const CDBBackupRec& r) { EXPECT_TRUE(IsMaster(r)); }},
      {"empty lines skipped, unknown keys passed over, the last duplicate wins",
       "\n\nColour::blue\nName::a\n\nName::b\n", 1,
       [](const CDBBackupRec& r) { EXPECT_EQ(r.setName, "b"); }},
      {"numbers as the C library reads them", "RootID::  -42x\nUnitID::+7\nSpanID::q\n", 1,
       [](const CDBBackupRec& r) {
         // Leading blanks and a sign are accepted and reading stops at the first character that is
         // no digit, so "  -42x" gives -42. A text without digits gives 0.
         EXPECT_EQ(r.setId, -42);
         EXPECT_EQ(r.unitId, 7);
         EXPECT_EQ(r.span, 0);
       }},
      {"numbers beyond their range stop at its end",
       "RootFlags::99999999999\nRootID::-99999999999999999999\n", 1,
       [](const CDBBackupRec& r) {
         // The bounds differ by field: setType stops at the largest 32-bit value, setId at the
         // smallest 64-bit one.
         EXPECT_EQ(r.setType, INT32_MAX);
         EXPECT_EQ(r.setId, INT64_MIN);
       }},
      {"a carriage return stays in a text", "Label::DISC\r\n", 1,
       [](const CDBBackupRec& r) { EXPECT_EQ(r.label, "DISC\r"); }},
      {"no line at all", std::string("\n\n\0", 3), 0, nullptr},
      {"empty file", "", 0, nullptr},
  };
  const fs::path dir = picora::test::MakeTempDir("descriptor-cases");
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path file = dir / (std::to_string(n++) + ".bkup");
    picora::test::WriteFile(file, c.bytes);
    // A new record for each row, so that no field carries over from the row before.
    CDBBackupRec rec;
    EXPECT_EQ(ReadDescriptorFile(file.string(), rec), c.result);
    if (c.check) c.check(rec);
  }
}

TEST(BackupDescriptor, WhatIsNoDescriptorIsNotRead) {
  const fs::path dir = picora::test::MakeTempDir("descriptor-refused");
  CDBBackupRec rec;
  EXPECT_EQ(ReadDescriptorFile((dir / "missing.bkup").string(), rec), 0);
  EXPECT_EQ(ReadDescriptorFile(dir.string(), rec), 0);
  // Larger than any descriptor: refused by its size.
  const fs::path huge = dir / "huge.bkup";
  picora::test::WriteFile(huge, "Name::x\n");
  // Lengthening the file this way puts it one byte over the limit without writing that many bytes.
  ASSERT_EQ(::truncate(huge.c_str(), off_t(kMaxDescriptorBytes) + 1), 0);
  EXPECT_EQ(ReadDescriptorFile(huge.string(), rec), 0);
  // The file begins with a valid Name line, so an empty name shows that its content was not
  // parsed.
  EXPECT_TRUE(rec.setName.empty());
}

TEST(BackupDescriptor, ALinkAtTheNameIsReplacedNotFollowed) {
  const fs::path dir = picora::test::MakeTempDir("descriptor-link");
  const fs::path elsewhere = dir / "elsewhere.txt";
  // Were the writer to open the name through the link, this text would be overwritten.
  picora::test::WriteFile(elsewhere, "keep me");
  fs::create_directory(dir / "unit");
  fs::create_symlink(elsewhere, dir / "unit" / kDescriptorName);
  ASSERT_EQ(WriteDescriptorFile((dir / "unit").string(), SampleSet(), {}), 1);
  EXPECT_EQ(picora::test::ReadFile(elsewhere), "keep me");
  EXPECT_FALSE(fs::is_symlink(dir / "unit" / kDescriptorName));
  // A folder that cannot take the file: 0, and nothing half written.
  EXPECT_EQ(WriteDescriptorFile((dir / "gone").string(), SampleSet(), {}), 0);
  // The writer does not create a missing unit folder; the caller has to have made it.
  EXPECT_FALSE(fs::exists(dir / "gone"));
}

}  // namespace
