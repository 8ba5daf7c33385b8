// Archives through the host's archive session and the bundled archive plug-in: archives made
// by zip, bsdtar and a hostile-archive script are listed, extracted byte for byte, protected
// by passwords, and kept from writing outside the folder they are extracted into.
#include "plugins/archive_session.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "catalog/storage/connection_core.h"
#include "catalog/storage/result_codes.h"
#include "platform/registry.h"
#include "plugins/plugin_manager.h"
#include "plugins/result_texts.h"
#include "test_env.h"

namespace picora::test {
namespace {

namespace fs = std::filesystem;
using plugins::AM_PlugIn;
using plugins::ArchiveSession;

int Shell(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str());
}

std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = char(rng());
  return s;
}

// A manager whose plug-in folder holds copies of the named plug-in files.
class ArchiveTest : public ::testing::Test {
 protected:
  void Start(const std::vector<fs::path>& files) {
    const fs::path folder = MakeTempDir("apl");
    for (const fs::path& f : files) fs::copy_file(f, folder / f.filename());
    store_.Key(plugins::kSettingsKeyPath)->SetString("PIFolderV2", folder.string());
    manager_ = std::make_unique<plugins::PlugInManager>(&store_);
    plugins::InitRecord record;
    record.applicationFolder = MakeTempDir("app").string();
    record.quiet = true;
    manager_->Initialize(record);
    manager_->RegisterPlugIns(plugins::kArchive);
  }

  AM_PlugIn* Bundled() {
    if (!manager_) Start({ExecutableDir() / "apl" / "AMP_ZavArc.apl"});
    return manager_->FindArchiveHandler("x.zip");
  }

  AM_PlugIn* Fake(const std::string& name) {
    Start({fs::path(PICORA_TEST_PLUGIN_DIR) / (name + ".apl")});
    return manager_->FindArchiveHandler("x.fake");
  }

  plugins::MemorySettingsStore store_;
  std::unique_ptr<plugins::PlugInManager> manager_;
};

// The files every archive of the listing test holds.
struct SourceTree {
  fs::path root = MakeTempDir("src");
  std::map<std::string, std::string> files = {
      {"a.txt", "alpha\n"},
      {"sub/b.bin", RandomBytes(1'200'000, 7)},  // more than one extraction step
      {"sub/empty", ""},
  };
  SourceTree() {
    for (const auto& [name, bytes] : files) WriteFile(root / name, bytes);
    Shell("touch -d '2020-05-06 07:08:09 UTC' '" + (root / "a.txt").string() + "'");
  }
};

std::string Quote(const fs::path& p) {
  return "'" + p.string() + "'";
}

TEST_F(ArchiveTest, ListsAndExtractsArchivesOfEveryReadFormat) {
  SourceTree tree;
  const fs::path out = MakeTempDir("archives");
  const std::string cd = "cd " + Quote(tree.root) + " && ";
  struct Case {
    const char* file;
    std::string command;
  };
  const Case cases[] = {
      {"t.zip", cd + "zip -q -r " + Quote(out / "t.zip") + " a.txt sub"},
      {"t.tar.gz", cd + "bsdtar -czf " + Quote(out / "t.tar.gz") + " a.txt sub"},
      {"t.tbz2", cd + "bsdtar -cjf " + Quote(out / "t.tbz2") + " a.txt sub"},
      {"t.txz", cd + "bsdtar -cJf " + Quote(out / "t.txz") + " a.txt sub"},
      {"t.7z", cd + "bsdtar --format 7zip -cf " + Quote(out / "t.7z") + " a.txt sub"},
  };
  AM_PlugIn* plugIn = Bundled();
  ASSERT_NE(plugIn, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_EQ(Shell(c.command), 0);
    ArchiveSession session(plugIn);
    std::string message;
    ASSERT_EQ(session.Open((out / c.file).string(), nullptr, &message), 0) << message;
    for (const auto& [name, bytes] : tree.files) {
      std::string inside = name;
      std::replace(inside.begin(), inside.end(), '/', '\\');
      const int index = session.Find(inside);
      ASSERT_GE(index, 0) << inside;
      const AMP_FileInfoS& m = session.Members()[size_t(index)];
      EXPECT_EQ(m.size, bytes.size());
      std::vector<uint8_t> data;
      ASSERT_EQ(session.ExtractToMemory(m, data), 0);
      EXPECT_TRUE(std::string(data.begin(), data.end()) == bytes) << inside;
    }
    const int sub = session.Find("sub");
    ASSERT_GE(sub, 0);
    EXPECT_TRUE(session.Members()[size_t(sub)].flags & AMP_FILE_FOLDER);

    const fs::path target = MakeTempDir("x");
    std::vector<std::string> refused;
    ASSERT_EQ(session.ExtractAll(target.string(), &refused), 0);
    EXPECT_TRUE(refused.empty());
    for (const auto& [name, bytes] : tree.files) EXPECT_EQ(ReadFile(target / name), bytes) << name;
    EXPECT_EQ(fs::last_write_time(target / "a.txt"), fs::last_write_time(tree.root / "a.txt"));
  }
}

TEST_F(ArchiveTest, PasswordIsAskedAgainUntilRightOrCancelled) {
  SourceTree tree;
  const fs::path zip = MakeTempDir("pw") / "pw.zip";
  // Classic zip encryption checks a password by one byte, so one wrong password in 256 passes
  // that check by chance (and fails later, at the data). The cases below are about asking
  // again, so the archive is made until both wrong answers fail the check for every member.
  const auto refuses = [&](const std::string& password) {
    // A member whose check passed is tested; only directories (not encrypted) may be.
    return Shell("unzip -t -P " + password + " " + Quote(zip) +
                 " | grep 'testing:' | grep -vq '/ *OK$'") != 0;
  };
  for (int attempt = 0; attempt < 50; ++attempt) {
    fs::remove(zip);
    ASSERT_EQ(
        Shell("cd " + Quote(tree.root) + " && zip -q -r -e -P secret " + Quote(zip) + " a.txt sub"),
        0);
    if (refuses("guess") && refuses("other")) break;
  }
  ASSERT_TRUE(refuses("guess") && refuses("other"));
  AM_PlugIn* plugIn = Bundled();
  ASSERT_NE(plugIn, nullptr);

  struct Case {
    std::vector<std::string> answers;  // "" cancels
    int result;
    std::vector<bool> wrongFlags;  // what each question said about the last answer
  };
  const Case cases[] = {
      {{"secret"}, 0, {false}},
      {{"guess", "secret"}, 0, {false, true}},
      {{"guess", "other", "secret"}, 0, {false, true, true}},
      {{""}, AMP_ERR_CANCELLED, {false}},
      {{"guess", ""}, AMP_ERR_CANCELLED, {false, true}},
  };
  for (const Case& c : cases) {
    size_t asked = 0;
    std::vector<bool> wrong;
    ArchiveSession session(plugIn);
    std::string message;
    const int rc = session.Open(
        zip.string(),
        [&](const std::string&, bool wasWrong, std::string& password) {
          wrong.push_back(wasWrong);
          if (asked >= c.answers.size() || c.answers[asked].empty()) return false;
          password = c.answers[asked++];
          return true;
        },
        &message);
    EXPECT_EQ(rc, c.result);
    EXPECT_EQ(wrong, c.wrongFlags);
    EXPECT_TRUE(message.empty()) << message;  // a cancel shows nothing
    if (rc != 0) continue;
    std::vector<uint8_t> data;
    ASSERT_EQ(session.ExtractToMemory(session.Members()[size_t(session.Find("sub\\b.bin"))], data),
              0);
    EXPECT_TRUE(std::string(data.begin(), data.end()) == tree.files["sub/b.bin"]);
  }

  // Without anyone to ask, an encrypted archive does not open, silently.
  ArchiveSession quiet(plugIn);
  EXPECT_EQ(quiet.Open(zip.string(), nullptr), AMP_ERR_CANCELLED);
}

// Classic zip encryption checks a password by one byte: "guess" passes that check for the
// smallest member of this fixture (453 bytes, members a.txt and b.txt under "secret"). The
// password is checked by decrypting that member whole, its checksum included, so "guess"
// is asked again, never accepted to fail only at extraction.
TEST_F(ArchiveTest, AWrongPasswordPassingTheOneByteCheckIsAskedAgain) {
  const fs::path zip = MakeTempDir("guess") / "pw.zip";
  fs::copy_file(DataPath("plugins/guess_passes_check.zip"), zip);
  ASSERT_EQ(Shell("unzip -t -P guess " + Quote(zip) + " | grep 'a.txt' | grep -q 'bad CRC'"), 0)
      << "the fixture's point: 'guess' passes the check of a.txt";
  AM_PlugIn* plugIn = Bundled();
  ASSERT_NE(plugIn, nullptr);
  std::vector<std::string> answers = {"guess", "secret"};
  std::vector<bool> wrong;
  size_t asked = 0;
  ArchiveSession session(plugIn);
  ASSERT_EQ(session.Open(zip.string(),
                         [&](const std::string&, bool wasWrong, std::string& password) {
                           wrong.push_back(wasWrong);
                           if (asked >= answers.size()) return false;
                           password = answers[asked++];
                           return true;
                         }),
            0);
  EXPECT_EQ(wrong, (std::vector<bool>{false, true}));
  std::vector<uint8_t> data;
  ASSERT_EQ(session.ExtractToMemory(session.Members()[size_t(session.Find("a.txt"))], data), 0);
  EXPECT_EQ(std::string(data.begin(), data.end()), "the smallest member, checked whole\n");
}

TEST_F(ArchiveTest, FailuresNameTheArchiveAndTheCode) {
  const fs::path folder = MakeTempDir("bad");
  WriteFile(folder / "junk.zip", "this is not an archive at all, just text");
  AM_PlugIn* plugIn = Bundled();
  ASSERT_NE(plugIn, nullptr);
  struct Case {
    fs::path path;
    int result;
  };
  const Case cases[] = {{folder / "junk.zip", AMP_ERR_FORMAT},
                        {folder / "missing.zip", AMP_ERR_NO_ARCHIVE}};
  for (const Case& c : cases) {
    ArchiveSession session(plugIn);
    std::string message;
    EXPECT_EQ(session.Open(c.path.string(), nullptr, &message), c.result);
    EXPECT_EQ(message.rfind(c.path.filename().string() + ": ", 0), 0u) << message;
    EXPECT_GT(message.size(), c.path.filename().string().size() + 2);
  }
}

TEST_F(ArchiveTest, HostileNamesAndLinksLandNothingOutside) {
  const fs::path outside = MakeTempDir("outside");
  const fs::path fixtures = MakeTempDir("hostile");
  ASSERT_EQ(
      Shell("python3 " +
            Quote(fs::path(PICORA_SOURCE_DIR) / "tests/plugins/fixtures/make_hostile_zips.py") +
            " " + Quote(fixtures) + " " + Quote(outside)),
      0);
  AM_PlugIn* plugIn = Bundled();
  ASSERT_NE(plugIn, nullptr);

  {
    const fs::path base = MakeTempDir("names");
    const fs::path target = base / "target";
    fs::create_directory(target);
    ArchiveSession session(plugIn);
    ASSERT_EQ(session.Open((fixtures / "names.zip").string(), nullptr), 0);
    std::vector<std::string> refused;
    ASSERT_EQ(session.ExtractAll(target.string(), &refused), 0);
    EXPECT_EQ(refused.size(), 6u);
    EXPECT_EQ(ReadFile(target / "ok.txt"), "inside\n");
    EXPECT_FALSE(fs::exists(base / "evil"));
    EXPECT_FALSE(fs::exists(outside / "evil"));
    // Only ok.txt was written (a "C:" or "\\server" file would show here).
    EXPECT_EQ(std::distance(fs::directory_iterator(target), fs::directory_iterator()), 1);
  }
  {
    // The link member is never made; its "folder" is an ordinary one inside the target.
    const fs::path target = MakeTempDir("link");
    ArchiveSession session(plugIn);
    ASSERT_EQ(session.Open((fixtures / "link.zip").string(), nullptr), 0);
    EXPECT_EQ(session.Find("link"), -1);
    ASSERT_EQ(session.ExtractAll(target.string()), 0);
    EXPECT_FALSE(fs::is_symlink(target / "link"));
    EXPECT_EQ(ReadFile(target / "link" / "evil"), "through the link\n");
    EXPECT_FALSE(fs::exists(outside / "evil"));
  }
  {
    // A link already in the target folder is not followed either.
    const fs::path target = MakeTempDir("prelinked");
    fs::create_directory_symlink(outside, target / "link");
    ArchiveSession session(plugIn);
    ASSERT_EQ(session.Open((fixtures / "link.zip").string(), nullptr), 0);
    EXPECT_EQ(session.ExtractAll(target.string()), AMP_ERR_OUTPUT);
    EXPECT_FALSE(fs::exists(outside / "evil"));
  }
}

TEST_F(ArchiveTest, MembersWhoseDataBelieTheirSizeAreCorrupt) {
  const fs::path fixtures = MakeTempDir("lying");
  ASSERT_EQ(
      Shell("python3 " +
            Quote(fs::path(PICORA_SOURCE_DIR) / "tests/plugins/fixtures/make_hostile_zips.py") +
            " " + Quote(fixtures) + " " + Quote(MakeTempDir("unused"))),
      0);
  AM_PlugIn* plugIn = Bundled();
  ASSERT_NE(plugIn, nullptr);
  for (const char* file : {"longer.zip", "shorter.zip", "deflated.zip"}) {
    SCOPED_TRACE(file);
    ArchiveSession session(plugIn);
    ASSERT_EQ(session.Open((fixtures / file).string(), nullptr), 0);
    const int index = session.Find("data.bin");
    ASSERT_GE(index, 0);
    const AMP_FileInfoS& m = session.Members()[size_t(index)];
    std::vector<uint8_t> data;
    EXPECT_EQ(session.ExtractToMemory(m, data), AMP_ERR_CORRUPT);
    EXPECT_TRUE(data.empty());
    const fs::path target = MakeTempDir("t");
    EXPECT_EQ(session.ExtractToFolder(m, target.string()), AMP_ERR_CORRUPT);
    EXPECT_FALSE(fs::exists(target / "data.bin"));  // no partial file stays
  }

  // A size claim beyond what memory extraction takes is refused before anything is allocated.
  ArchiveSession session(plugIn);
  ASSERT_EQ(session.Open((fixtures / "longer.zip").string(), nullptr), 0);
  AMP_FileInfoS huge = session.Members()[0];
  huge.size = 0xFFFFFFF0u;
  std::vector<uint8_t> data;
  EXPECT_EQ(session.ExtractToMemory(huge, data), AMP_ERR_PARAM);
}

// A small archive of zeros that claims many times its size: kept out of memory by the ratio,
// and out of a file system that cannot spare it by the free space, before anything is written.
// A zip of under 1 MB that unpacks to 20 MiB of zeros (1:1000): refused into memory by the
// in-memory bound, and into a file by the plug-in's bound on each member's expansion, whatever
// room the disk has, with the plug-in's own words; and by the free space where that is less.
// A member of the same size that hardly compresses (a picture's bytes) is never refused.
TEST_F(ArchiveTest, ArchiveBombsAreRefusedAndLeaveNothing) {
  const fs::path folder = MakeTempDir("bomb");
  const fs::path zip = folder / "bomb.zip";
  ASSERT_EQ(Shell("/usr/bin/python3 -c \"import zipfile,sys,random\n"
                  "r = random.Random(5)\n"
                  "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                  "  z.writestr('zeros.bin', bytes(20 << 20))\n"
                  "  z.writestr('photo.jpg', r.randbytes(20 << 20))\n"
                  "  z.writestr('small.txt', 'small')\" " +
                  Quote(zip)),
            0);
  ArchiveSession session(Bundled());
  ASSERT_EQ(session.Open(zip.string(), nullptr), 0);
  const AMP_FileInfoS zeros = session.Members()[size_t(session.Find("zeros.bin"))];
  const AMP_FileInfoS photo = session.Members()[size_t(session.Find("photo.jpg"))];
  const AMP_FileInfoS small = session.Members()[size_t(session.Find("small.txt"))];
  std::vector<uint8_t> data;
  EXPECT_EQ(session.ExtractToMemory(small, data), 0);

  struct Case {
    const char* what;
    const AMP_FileInfoS* member;
    uint64_t freeBytes;
    int result;
  } cases[] = {
      {"zeros, a small disk", &zeros, 20u << 20, AMP_ERR_OUTPUT},  // would fill it to the last byte
      {"zeros, a large disk", &zeros, uint64_t(1) << 40, -1001},
      {"a picture, a large disk", &photo, uint64_t(1) << 40, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto previous = ArchiveSession::SetFreeSpaceQuery(
        [&](const std::string&) { return std::optional<uint64_t>(c.freeBytes); });
    const fs::path target = MakeTempDir("out");
    EXPECT_EQ(session.ExtractToFolder(*c.member, target.string()), c.result);
    EXPECT_EQ(fs::exists(target / ArchiveSession::NameOf(*c.member)), c.result == 0);
    if (c.result == 0) {
      EXPECT_EQ(fs::file_size(target / "photo.jpg"), 20u << 20);
    }
    if (c.result == -1001) {
      std::string text;
      EXPECT_EQ(plugins::GetArchiveErrorText(session.plugIn(), c.result, text), 0);
      EXPECT_NE(text.find("200"), std::string::npos) << text;
    }
    ArchiveSession::SetFreeSpaceQuery(previous);
  }
}

// A whole extraction stops where the setting says (in megabytes), and by default at four
// times the archive's own size (at least 4 GiB), with a message naming the limit; each member
// that fits is written whole.
TEST_F(ArchiveTest, AWholeExtractionStopsAtItsLimit) {
  const fs::path folder = MakeTempDir("limit");
  const fs::path zip = folder / "three.zip";
  ASSERT_EQ(Shell("/usr/bin/python3 -c \"import zipfile,sys,random\n"
                  "r = random.Random(9)\n"
                  "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_STORED) as z:\n"
                  "  for i in range(3): z.writestr('p%d.jpg' % i, r.randbytes(3 << 20))\" " +
                  Quote(zip)),
            0);
  ArchiveSession session(Bundled());
  ASSERT_EQ(session.Open(zip.string(), nullptr), 0);
  EXPECT_EQ(session.ExtractionLimit(), ArchiveSession::kDefaultExtractionFloor);
  HKEY key = nullptr;
  ASSERT_EQ(platform::RegCreateKeyEx(platform::HKEY_CURRENT_USER, plugins::kSettingsKeyPath, 0,
                                     platform::KEY_ALL_ACCESS, &key),
            ERROR_SUCCESS);
  const DWORD megabytes = 7;
  platform::RegSetValueEx(key, ArchiveSession::kExtractionLimitValue, platform::REG_DWORD,
                          reinterpret_cast<const BYTE*>(&megabytes), sizeof megabytes);
  EXPECT_EQ(session.ExtractionLimit(), uint64_t(7) << 20);
  const fs::path target = MakeTempDir("out");
  EXPECT_EQ(session.ExtractAll(target.string()), AMP_ERR_OUTPUT);
  EXPECT_EQ(fs::file_size(target / "p0.jpg"), 3u << 20);
  EXPECT_EQ(fs::file_size(target / "p1.jpg"), 3u << 20);
  EXPECT_FALSE(fs::exists(target / "p2.jpg"));
  EXPECT_NE(session.LastError().find("7 MB"), std::string::npos) << session.LastError();
  platform::RegDeleteValue(key, ArchiveSession::kExtractionLimitValue);
  platform::RegCloseKey(key);
}

TEST_F(ArchiveTest, APlugInWritingPastTheListedSizeIsStoppedAtOnce) {
  AM_PlugIn* flooding = Fake("am_floods");
  ASSERT_NE(flooding, nullptr);
  ArchiveSession flooded(flooding);
  ASSERT_EQ(flooded.Open("/nowhere/x.fake", nullptr), 0);
  const fs::path target = MakeTempDir("flooded");
  int steps = 0;
  EXPECT_EQ(flooded.ExtractToFolder(flooded.Members()[0], target.string(), nullptr,
                                    [&](uint64_t, uint64_t) { return ++steps > 0; }),
            AMP_ERR_CORRUPT);
  EXPECT_EQ(steps, 0);  // stopped at its first step, before the caller heard of any
  EXPECT_FALSE(fs::exists(target / "one.txt"));
}

TEST_F(ArchiveTest, PlugInsWithoutOrWithBadIncrementalExtraction) {
  struct Case {
    const char* plugIn;
    int result;
  };
  const Case cases[] = {
      {"am_fake", 0},                    // no FileDecodeStart: one FileDecode call
      {"am_claims", AMP_ERR_CORRUPT},    // says it delivered more than the member has
      {"am_stalls", AMP_ERR_TRUNCATED},  // never delivers
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plugIn);
    AM_PlugIn* plugIn = Fake(c.plugIn);
    ASSERT_NE(plugIn, nullptr);
    ArchiveSession session(plugIn);
    ASSERT_EQ(session.Open("/nowhere/x.fake", nullptr), 0);
    ASSERT_EQ(session.Members().size(), 2u);
    std::vector<uint8_t> data;
    EXPECT_EQ(session.ExtractToMemory(session.Members()[0], data), c.result);
    if (c.result == 0) {
      EXPECT_EQ(std::string(data.begin(), data.end()), "hello from the fake archive");
    }
  }
}

// The catalog backup: a real catalog folder packed the way the backup does, checked by other
// tools, and unpacked the way the restore does into another folder.
TEST_F(ArchiveTest, CatalogFolderRoundTripsThroughZip) {
  const std::string catalogFolder = MakeTempDir("catalog").string() + "/";
  {
    catalog::CDBConnectionCore core(nullptr);
    ASSERT_EQ(core.CreateCatalog(catalogFolder, false, false), catalog::kDbOk);
  }
  std::vector<std::string> sources, names;
  for (const auto& e : fs::directory_iterator(catalogFolder)) {
    if (!e.is_regular_file()) continue;
    sources.push_back(e.path().string());
    names.push_back(e.path().filename().string());
  }
  ASSERT_GT(sources.size(), 5u);

  ASSERT_NE(Bundled(), nullptr);
  uint32_t formatId = 0;
  AM_PlugIn* plugIn = plugins::FindBackupArchivePlugIn(*manager_, &formatId);
  ASSERT_NE(plugIn, nullptr);
  EXPECT_EQ(formatId, PI_FORMAT_ID('Z', 'I', 'P', 0));
  const fs::path zip = MakeTempDir("backup") / "catalog.zip";
  int calls = 0;
  ASSERT_EQ(plugins::CreateArchiveFromFiles(plugIn, formatId, zip.string(), sources, names,
                                            [&](uint64_t, uint64_t) { return ++calls > 0; }),
            0);
  EXPECT_GT(calls, 0);
  EXPECT_EQ(Shell("unzip -tq " + Quote(zip)), 0);
  EXPECT_EQ(Shell("bsdtar -tf " + Quote(zip)), 0);

  const fs::path restored = MakeTempDir("restored");
  ArchiveSession session(plugIn);
  ASSERT_EQ(session.Open(zip.string(), nullptr), 0);
  EXPECT_EQ(session.Members().size(), sources.size());
  ASSERT_EQ(session.ExtractAll(restored.string()), 0);
  for (size_t i = 0; i < sources.size(); ++i)
    EXPECT_EQ(ReadFile(restored / names[i]), ReadFile(sources[i])) << names[i];

  // A cancelled backup leaves no archive behind.
  const fs::path cancelled = zip.parent_path() / "cancelled.zip";
  EXPECT_EQ(plugins::CreateArchiveFromFiles(plugIn, formatId, cancelled.string(), sources, names,
                                            [](uint64_t, uint64_t) { return false; }),
            AMP_ERR_CANCELLED);
  EXPECT_FALSE(fs::exists(cancelled));
}

}  // namespace
}  // namespace picora::test
