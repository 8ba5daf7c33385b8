// The slide-show package: entries after whatever the file held, then the table, its offset
// and the signature, as the tests' own reader of the layout sees them; insertions, the index
// rule, errors that stick, a full disk, and packages that were tampered with.
#include "create/slideshow/package_file.h"

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "slide_show_fixtures.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using create::PackageFile;
using slideshow_test::ReadRawPackage;

std::vector<std::uint8_t> Name(const std::string& text) {
  std::vector<std::uint8_t> name(text.begin(), text.end());
  name.push_back(0);
  return name;
}

bool AddText(PackageFile& package, int& index, const std::string& name, const std::string& data) {
  const auto n = Name(name);
  return package.AddData(index, n.data(), std::uint32_t(n.size()), data.data(),
                         std::uint32_t(data.size()));
}

// A file holding `prefix`, as the player program stands before its package.
fs::path Prefixed(const std::string& prefix) {
  const fs::path path = picora::test::MakeTempDir("package") / "show";
  picora::test::WriteFile(path, prefix);
  return path;
}

struct Expected {
  std::string name;  // without its zero byte
  std::string data;
};

// The file's package read by the tests' own reader: the entries in order, dense after the
// prefix, the table right after the last one.
void ExpectPackage(const fs::path& path, const std::string& prefix,
                   const std::vector<Expected>& entries) {
  const std::string bytes = picora::test::ReadFile(path);
  const auto raw = ReadRawPackage(bytes);
  ASSERT_EQ(raw.error, "");
  ASSERT_EQ(raw.entries.size(), entries.size());
  EXPECT_EQ(bytes.substr(0, prefix.size()), prefix);
  std::uint32_t offset = std::uint32_t(prefix.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(entries[i].name);
    EXPECT_EQ(raw.entries[i].name, entries[i].name + std::string(1, '\0'));
    EXPECT_EQ(raw.entries[i].offset, offset);
    EXPECT_EQ(slideshow_test::EntryData(bytes, raw.entries[i]), entries[i].data);
    offset += raw.entries[i].size;
  }
  EXPECT_EQ(raw.tableOffset, offset);
}

TEST(PackageFile, AFileWithoutASignatureHasNoEntriesAndTheFirstLandsAfterItsBytes) {
  const fs::path path = Prefixed(
      "\x7F"
      "ELF the player program");
  PackageFile package;
  ASSERT_TRUE(package.Open(path.string(), true));
  EXPECT_EQ(package.GetCount(), 0);
  EXPECT_EQ(package.GetDataStart(), fs::file_size(path));
  int index = -1;
  ASSERT_TRUE(AddText(package, index, "Global Properties", "settings"));
  EXPECT_EQ(index, 0);
  ASSERT_TRUE(package.Close());
  ExpectPackage(path,
                "\x7F"
                "ELF the player program",
                {{"Global Properties", "settings"}});
  // "Global Properties" is stored with its zero byte: 18 name bytes.
  EXPECT_EQ(ReadRawPackage(picora::test::ReadFile(path)).entries[0].name.size(), 18u);
}

TEST(PackageFile, AddsAppendOrInsertAndEveryOffsetFollowsTheSizesBeforeIt) {
  const std::string prefix = "prefix-bytes";
  const fs::path path = Prefixed(prefix);
  const fs::path source = path.parent_path() / "source.bin";
  std::string big(3 * PackageFile::kCopyBufferSize / 2, '\0');  // more than one copy chunk
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = char(i * 7 + 3);
  picora::test::WriteFile(source, big);
  {
    PackageFile package;
    ASSERT_TRUE(package.Open(path.string(), true));
    struct Add {
      int index;
      int written;  // the index answered
      const char* name;
      std::string data;
    };
    const Add adds[] = {
        {-1, 0, "first", "one"},    {1, 1, "second", "two"},  // the current count appends
        {99, 2, "third", ""},        // beyond appends; an empty entry takes no bytes
        {0, 0, "zero", "inserted"},  // in front: everything after moves up
        {2, 2, "middle", "M"},
    };
    for (const Add& add : adds) {
      SCOPED_TRACE(add.name);
      int index = add.index;
      ASSERT_TRUE(AddText(package, index, add.name, add.data));
      EXPECT_EQ(index, add.written);
    }
    int index = 3;
    const auto name = Name("file");
    ASSERT_TRUE(package.AddFile(index, name.data(), std::uint32_t(name.size()), source.string()));
    // An entry without a name carries no name bytes.
    index = -1;
    ASSERT_TRUE(package.AddData(index, nullptr, 0, "x", 1));
  }
  const std::string bytes = picora::test::ReadFile(path);
  const auto raw = ReadRawPackage(bytes);
  ASSERT_EQ(raw.error, "");
  std::vector<std::string> names, datas;
  for (const auto& entry : raw.entries) {
    names.push_back(entry.name);
    datas.push_back(slideshow_test::EntryData(bytes, entry));
  }
  using namespace std::string_literals;
  EXPECT_EQ(names, (std::vector<std::string>{"zero\0"s, "first\0"s, "middle\0"s, "file\0"s,
                                             "second\0"s, "third\0"s, ""s}));
  EXPECT_EQ(datas, (std::vector<std::string>{"inserted", "one", "M", big, "two", "", "x"}));
  // The empty entry shares its offset with the next one.
  EXPECT_EQ(raw.entries[5].offset, raw.entries[6].offset);
  EXPECT_EQ(raw.entries[0].offset, prefix.size());
  EXPECT_EQ(raw.tableOffset, raw.entries[6].offset + 1);

  // Read back, the package knows the same entries.
  PackageFile reader;
  ASSERT_TRUE(reader.Open(path.string(), false));
  ASSERT_EQ(reader.GetCount(), 7);
  EXPECT_EQ(reader.GetDataStart(), prefix.size());
  for (int i = 0; i < reader.GetCount(); ++i) {
    EXPECT_EQ(reader.GetEntry(i)->offset, raw.entries[std::size_t(i)].offset);
    EXPECT_EQ(reader.GetEntry(i)->size, raw.entries[std::size_t(i)].size);
    std::vector<std::uint8_t> data;
    ASSERT_TRUE(reader.ReadEntryData(i, data, 1u << 30));
    EXPECT_EQ(std::string(data.begin(), data.end()), datas[std::size_t(i)]);
  }
  std::vector<std::uint8_t> data;
  EXPECT_FALSE(reader.ReadEntryData(3, data, 1024)) << "larger than the reader allows";
  char byte = 0;
  EXPECT_FALSE(reader.ReadEntry(0, 8, &byte, 1)) << "past the entry's end";
}

TEST(PackageFile, AnErrorSticksUntilThePackageIsClosed) {
  const fs::path path = Prefixed("program");
  PackageFile package;
  int index = -1;
  EXPECT_FALSE(AddText(package, index, "early", "x"));
  EXPECT_EQ(package.GetError(), PackageFile::kNotOpen);
  EXPECT_FALSE(package.Open((path.parent_path() / "missing").string(), true));
  EXPECT_EQ(package.GetError(), PackageFile::kOpenFailed);
  EXPECT_TRUE(package.Close());
  ASSERT_TRUE(package.Open(path.string(), true));
  const auto name = Name("sound");
  EXPECT_FALSE(package.AddFile(index, name.data(), std::uint32_t(name.size()),
                               (path.parent_path() / "no such sound").string()));
  EXPECT_EQ(package.GetError(), PackageFile::kOpenFailed);
  EXPECT_FALSE(AddText(package, index, "later", "x"));
  EXPECT_EQ(picora::test::ReadFile(path), "program") << "the failed adds touched nothing";
  package.Close();
  ASSERT_TRUE(package.Open(path.string(), true));
  EXPECT_TRUE(AddText(package, index, "after", "y"));
}

// A small file system of the test's own, in the test's mount namespace.
class Tmpfs {
 public:
  Tmpfs(const fs::path& at, const char* options) : at_(at) {
    fs::create_directories(at);
    mounted_ = ::mount("tmpfs", at.c_str(), "tmpfs", 0, options) == 0;
    if (!mounted_) error_ = std::strerror(errno);
  }
  ~Tmpfs() {
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  bool Mounted() const { return mounted_; }
  const std::string& Error() const { return error_; }

 private:
  fs::path at_;
  bool mounted_ = false;
  std::string error_;
};

// A disk that fills while an entry is copied in: the add fails (no package reported whole
// that is not), and so does every add after it.
TEST(PackageFile, AnAddThatTheDiskCannotHoldFails) {
  const fs::path folder = picora::test::MakeTempDir("full");
  Tmpfs disk(folder / "fs", "size=256k");
  if (!disk.Mounted()) GTEST_SKIP() << "no tmpfs can be mounted here: " << disk.Error();
  const fs::path path = folder / "fs" / "show";
  picora::test::WriteFile(path, "program");
  const fs::path source = folder / "big.bin";
  picora::test::WriteFile(source, std::string(1 << 20, 'b'));
  for (const bool insert : {false, true}) {
    SCOPED_TRACE(insert ? "inserted in front" : "appended");
    picora::test::WriteFile(path, "program");
    PackageFile package;
    ASSERT_TRUE(package.Open(path.string(), true));
    int index = -1;
    ASSERT_TRUE(AddText(package, index, "Global Properties", std::string(272, 'g')));
    index = insert ? 0 : -1;
    const auto name = Name("picture");
    EXPECT_FALSE(package.AddFile(index, name.data(), std::uint32_t(name.size()), source.string()));
    EXPECT_NE(package.GetError(), PackageFile::kNoError);
    index = -1;
    EXPECT_FALSE(AddText(package, index, "Audio", "1234"));
  }
}

// Every offset of a package is a 32-bit number: an entry that would end past 4 GiB is refused
// before anything is written (the prefix is a sparse file, so the test costs no disk).
TEST(PackageFile, AnEntryBeyondFourGigabytesIsRefused) {
  const fs::path path = Prefixed("");
  fs::resize_file(path, 0xFFFFFF00u);
  PackageFile package;
  ASSERT_TRUE(package.Open(path.string(), true));
  int index = -1;
  EXPECT_FALSE(AddText(package, index, "big", std::string(4096, 'x')));
  EXPECT_EQ(package.GetError(), PackageFile::kTableWriteFailed);
  package.Close();
  EXPECT_EQ(fs::file_size(path), 0xFFFFFF00u);
  fs::resize_file(path, 0x100000010u);
  EXPECT_FALSE(package.Open(path.string(), false)) << "a file past 4 GiB holds no package";
}

// Packages changed after they were written: each is refused when opened, nothing is read
// outside the file and nothing huge is allocated.
TEST(PackageFile, ATamperedPackageIsRefused) {
  const fs::path path = Prefixed("program");
  {
    PackageFile package;
    ASSERT_TRUE(package.Open(path.string(), true));
    int index = -1;
    ASSERT_TRUE(AddText(package, index, "Global Properties", std::string(272, 'g')));
    index = -1;
    ASSERT_TRUE(AddText(package, index, "slide", "jpeg"));
  }
  const std::string good = picora::test::ReadFile(path);
  const auto raw = ReadRawPackage(good);
  ASSERT_EQ(raw.error, "");
  const std::size_t table = raw.tableOffset;
  const auto put32 = [](std::string bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + std::size_t(i)] = char(value >> (8 * i));
    return bytes;
  };
  const std::size_t firstName = table + 4;  // the first entry's name length
  const std::size_t firstOffset = firstName + 4 + 18;
  struct Row {
    const char* what;
    std::string bytes;
  };
  const Row rows[] = {
      {"the table offset points past the file",
       put32(good, good.size() - 12, std::uint32_t(good.size() + 100))},
      {"the table offset points into its own trailer",
       put32(good, good.size() - 12, std::uint32_t(good.size() - 10))},
      {"the count promises more entries than the bytes hold", put32(good, table, 0x10000000)},
      {"a name runs past the table", put32(good, firstName, 0x7FFFFFF0)},
      {"an entry's data lies past the table", put32(good, firstOffset, std::uint32_t(table))},
      {"an entry's size runs past the table", put32(good, firstOffset + 4, 0xFFFFFFF0)},
      {"the file ends inside the trailer", good.substr(0, 10) + good.substr(good.size() - 8)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    picora::test::WriteFile(path, row.bytes);
    PackageFile package;
    EXPECT_FALSE(package.Open(path.string(), false));
    EXPECT_EQ(package.GetError(), PackageFile::kReadFailed);
  }
}

}  // namespace
