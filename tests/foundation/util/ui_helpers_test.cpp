/*
 * Checks saving a stream to a file, finding the pictures folder and opening a file with its
 * associated program. The stream tests look at the target and its folder afterwards, so a failed
 * save must leave both as they were. The opening tests register a private MIME type and a recorder
 * script, let ShellOpenFile start it, and compare the arguments it wrote down. The script runs as
 * a separate process, so they poll for its output. The XDG_DATA_HOME and XDG_CONFIG_HOME variables
 * must be set before they run.
 */
#include "foundation/util/ui_helpers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QBuffer>
#include <QMimeDatabase>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "foundation/util/desktop_entry.h"
#include "test_env.h"

namespace foundation {
namespace {

namespace fs = std::filesystem;
using picora::test::MakeTempDir;
using picora::test::ReadFile;
using picora::test::WriteFile;

// A stream that gives `good` blocks and then fails, as a broken pipe or network stream does.
class FailingStream : public QIODevice {
 public:
  // good counts calls to readData, not bytes. The device opens itself, so a test can hand it over
  // at once.
  explicit FailingStream(int good) : good_(good) { open(QIODevice::ReadOnly); }
  // A sequential device cannot seek, and its size() does not give the length of the whole stream,
  // so the reader learns of the failure from the read itself.
  bool isSequential() const override { return true; }

 protected:
  qint64 readData(char* data, qint64 max) override {
    // With good at 2, the first two calls fill the buffer and the third reports an error, as do
    // all later ones.
    if (good_-- <= 0) return -1;
    std::fill(data, data + max, 'n');
    return max;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  int good_;
};

TEST(SaveStreamToFileTest, ReplacesOnlyWhenTheWholeStreamArrived) {
  const fs::path dir = MakeTempDir("stream");
  const fs::path target = dir / "photo.jpg";
  WriteFile(target, "old contents");

  FailingStream broken(2);
  EXPECT_FALSE(SaveStreamToFile(&broken, target.string()));
  EXPECT_EQ(ReadFile(target), "old contents");
  // One entry means the target alone.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1)
      << "no temporary file is left behind";

  QByteArray bytes(200000, 'x');
  QBuffer whole(&bytes);
  whole.open(QIODevice::ReadOnly);
  EXPECT_TRUE(SaveStreamToFile(&whole, target.string()));
  EXPECT_EQ(ReadFile(target), std::string(200000, 'x'));
  struct stat st {};
  ::stat(target.c_str(), &st);
  // Temporary files are commonly created with mode 0600. This asks that group or others can read
  // the result.
  EXPECT_NE(st.st_mode & 0044, 0u) << "an ordinary file, not a private temporary one";

  QBuffer unopened;
  EXPECT_FALSE(SaveStreamToFile(&unopened, target.string()));
  EXPECT_FALSE(SaveStreamToFile(&whole, (dir / "no/such/folder/x").string()));
}

TEST(MyPicturesTest, PicturesFolderElseDocuments) {
  const fs::path home = MakeTempDir("home");
  fs::create_directories(home / "圖片 集");
  // After setenv this pointer may no longer refer to the old text, so the text is copied into
  // saved. The pointer itself is used later just to tell an unset variable from an empty one.
  const char* oldPictures = std::getenv("XDG_PICTURES_DIR");
  const std::string saved = oldPictures ? oldPictures : "";
  ::setenv("XDG_PICTURES_DIR", (home / "圖片 集").c_str(), 1);
  LPITEMIDLIST list = nullptr;
  ASSERT_TRUE(GetMyPicturesPidl(&list));
  EXPECT_EQ(PidlToPath(list), (home / "圖片 集").string());
  // Each successful call hands over a list that the caller frees, so it is released before the
  // variable is reused.
  ShellFree(list);
  ::setenv("XDG_PICTURES_DIR", (home / "missing").c_str(), 1);
  ASSERT_TRUE(GetMyPicturesPidl(&list)) << "the documents folder stands in";
  EXPECT_NE(PidlToPath(list), (home / "missing").string());
  ShellFree(list);
  if (oldPictures)
    ::setenv("XDG_PICTURES_DIR", saved.c_str(), 1);
  else
    ::unsetenv("XDG_PICTURES_DIR");
}

// A private MIME type whose desktop entry runs a script that records its arguments.
class ShellOpenTest : public testing::Test {
 protected:
  void SetUp() override {
    data_ = fs::path(std::getenv("XDG_DATA_HOME"));
    WriteFile(data_ / "mime/packages/picora-test.xml",
              R"(<?xml version="1.0"?>
<mime-info xmlns="http://www.freedesktop.org/standards/shared-mime-info">
  <mime-type type="application/x-picora-recorded"><glob pattern="*.picorarec"/></mime-type>
  <mime-type type="application/x-picora-orphan"><glob pattern="*.picoraorphan"/></mime-type>
</mime-info>
)");
    // Qt reads the database this tool generates from the XML, so it has to run after the file is
    // written and before any type lookup.
    ASSERT_EQ(std::system(("update-mime-database '" + (data_ / "mime").string() + "'").c_str()), 0);
    dir_ = MakeTempDir("open");
    record_ = dir_ / "args.txt";
    // The script writes one argument per line to a .part file and renames it when done.
    // WaitForRecord polls for the final name, and the rename keeps it from reading a half-written
    // file.
    WriteFile(dir_ / "record.sh", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                                      record_.string() + ".part'\nmv '" + record_.string() +
                                      ".part' '" + record_.string() + "'\n");
    fs::permissions(dir_ / "record.sh", fs::perms::owner_all);
    fs::create_directories(data_ / "applications");
    DesktopEntry entry;
    entry.SetString("Type", "Application");
    entry.SetString("Name", "Recorder");
    // JoinExec quotes the script's path. The %f field code, which stands for a single file, is
    // added afterwards so that it stays outside the quoting.
    entry.SetString("Exec", JoinExec({(dir_ / "record.sh").string()}) + " %f");
    entry.SetList("MimeType", {"application/x-picora-recorded"});
    ASSERT_TRUE(entry.Save((data_ / "applications/picora-recorder.desktop").string()));
    // Only the recorded type gets a default program. The orphan type is known but has none, which
    // is what sends ShellOpenFile to the chooser.
    WriteFile(fs::path(std::getenv("XDG_CONFIG_HOME")) / "mimeapps.list",
              "[Default Applications]\napplication/x-picora-recorded=picora-recorder.desktop\n");
  }
  // The choosers installed by the tests capture local variables by reference and must not outlive
  // them.
  void TearDown() override { SetOpenWithChooser(nullptr); }

  // Waits up to 500 * 10 ms, five seconds. On a timeout the returned text cannot equal an expected
  // path, so the comparison fails with a readable message.
  std::string WaitForRecord() {
    for (int i = 0; i < 500 && !fs::exists(record_); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return fs::exists(record_) ? ReadFile(record_) : "<nothing recorded>";
  }

  fs::path data_, dir_, record_;
};

TEST_F(ShellOpenTest, TheAssociatedProgramGetsTheNameWhole) {
  // Quotes, spaces, a semicolon, a command substitution and backticks: a shell that interpreted
  // the name, or a split at the spaces, would change the recorded line.
  const fs::path file = dir_ / "my \"beach\" photo's; $(rm -rf x) `x`.picorarec";
  WriteFile(file, "x");
  // Makes sure the type is recognised, so that a failure further down points at the launch and not
  // at the MIME setup.
  ASSERT_EQ(QMimeDatabase().mimeTypeForFile(QString::fromStdString(file.string())).name(),
            "application/x-picora-recorded");
  bool chooserAsked = false;
  SetOpenWithChooser([&](QWidget*, const std::string&, const std::vector<std::string>&) {
    chooserAsked = true;
    return std::nullopt;
  });
  ASSERT_TRUE(ShellOpenFile(file.string(), dir_.string(), "open"));
  EXPECT_EQ(WaitForRecord(), file.string() + "\n");
  EXPECT_FALSE(chooserAsked);
}

TEST_F(ShellOpenTest, WithoutAnAssociationTheChooserStartsTheProgram) {
  const fs::path file = dir_ / "two words.picoraorphan";
  WriteFile(file, "x");
  std::vector<std::string> offered;
  SetOpenWithChooser([&](QWidget*, const std::string&,
                         const std::vector<std::string>& entries) -> std::optional<std::string> {
    offered = entries;
    return std::nullopt;
  });
  EXPECT_FALSE(ShellOpenFile(file.string(), dir_.string(), "open")) << "cancelled";
  const std::string recorder = (data_ / "applications/picora-recorder.desktop").string();
  // The recorder is offered although its entry does not list this file's type.
  EXPECT_NE(std::find(offered.begin(), offered.end(), recorder), offered.end());

  // The chooser answers with the path of a desktop entry, not of a program.
  SetOpenWithChooser([&](QWidget*, const std::string&, const std::vector<std::string>&) {
    return std::optional<std::string>(recorder);
  });
  EXPECT_TRUE(ShellOpenFile(file.string(), dir_.string(), "open"));
  EXPECT_EQ(WaitForRecord(), file.string() + "\n");
}

}  // namespace
}  // namespace foundation
