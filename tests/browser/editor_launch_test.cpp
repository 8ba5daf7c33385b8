// Opening items in an outside editor: a recorder script stands in for the editor and writes
// down its working folder and every argument it got, one a line.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QElapsedTimer>
#include <QThread>
#include <filesystem>
#include <string>
#include <vector>

#include "app/settings/photo_editor_launch.h"
#include "platform/folders.h"
#include "test_env.h"

namespace fs = std::filesystem;
using app::BuildEditorCommand;
using app::EditorCommand;
using app::EditorTraits;

namespace {

// A script that records `pwd` and its arguments into `record` (written whole, then renamed,
// so a reader never sees half of it).
fs::path MakeRecorder(const fs::path& folder, const fs::path& record) {
  const fs::path script = folder / "recorder.sh";
  picora::test::WriteFile(script,
                          "#!/bin/sh\n"
                          "{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '" +
                              record.string() +
                              ".part'\n"
                              "mv '" +
                              record.string() + ".part' '" + record.string() + "'\n");
  ::chmod(script.c_str(), 0700);
  return script;
}

// The recorded lines, waiting up to five seconds for the editor to have run.
std::vector<std::string> WaitForRecord(const fs::path& record) {
  QElapsedTimer timer;
  timer.start();
  while (!fs::exists(record) && timer.elapsed() < 5000) QThread::msleep(10);
  std::vector<std::string> lines;
  if (!fs::exists(record)) return lines;
  const std::string text = picora::test::ReadFile(record);
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

struct EditorLaunch : ::testing::Test {
  void SetUp() override {
    folder = picora::test::MakeTempDir("editor");
    pictures = folder / "Pictures";
    fs::create_directories(pictures);
    record = folder / "record.txt";
    editor.program = MakeRecorder(folder, record).string();
  }
  std::string Picture(const std::string& name) {
    const fs::path path = pictures / name;
    picora::test::WriteFile(path, "x");
    return path.string();
  }
  fs::path folder, pictures, record;
  EditorTraits editor;
};

TEST_F(EditorLaunch, EditorReadingAListGetsEveryPathInAListFile) {
  editor.multipleFiles = true;
  editor.takesFileList = true;
  const std::vector<std::string> paths{Picture("a.jpg"), Picture("b.jpg"), Picture("c.jpg")};
  EditorCommand command;
  ASSERT_TRUE(BuildEditorCommand(paths, editor, command));
  ASSERT_EQ(command.arguments.size(), 2u);
  EXPECT_EQ(command.arguments[0], "/FileList");
  EXPECT_EQ(command.arguments[1], command.listFile);
  const fs::path list(command.listFile);
  EXPECT_EQ(list.parent_path().string() + "/", platform::GetTempPath());
  EXPECT_EQ(list.filename().string().rfind("FCL", 0), 0u) << list;
  EXPECT_EQ(picora::test::ReadFile(list),
            paths[0] + "\r\n" + paths[1] + "\r\n" + paths[2] + "\r\n");

  ASSERT_TRUE(app::StartEditorCommand(command));
  EXPECT_EQ(WaitForRecord(record),
            (std::vector<std::string>{pictures.string(), "/FileList", command.listFile}));
}

TEST_F(EditorLaunch, EditorOfSeveralFilesGetsEachPathAsItsOwnArgument) {
  editor.multipleFiles = true;
  const std::vector<std::string> paths{Picture("a.jpg"), Picture("b c.jpg"), Picture("d.jpg")};
  EditorCommand command;
  ASSERT_TRUE(BuildEditorCommand(paths, editor, command));
  EXPECT_TRUE(command.listFile.empty());
  ASSERT_TRUE(app::StartEditorCommand(command));
  EXPECT_EQ(WaitForRecord(record),
            (std::vector<std::string>{pictures.string(), paths[0], paths[1], paths[2]}));
}

TEST_F(EditorLaunch, QuotesBlanksAndChineseInAPathArriveWhole) {
  const fs::path odd = pictures / "相片 \"最好\" ; $(rm x).jpg";
  picora::test::WriteFile(odd, "x");
  for (const bool several : {false, true}) {
    SCOPED_TRACE(several);
    fs::remove(record);
    editor.multipleFiles = several;
    EditorCommand command;
    ASSERT_TRUE(BuildEditorCommand({odd.string()}, editor, command));
    ASSERT_TRUE(app::StartEditorCommand(command));
    EXPECT_EQ(WaitForRecord(record), (std::vector<std::string>{pictures.string(), odd.string()}));
  }
}

// The list file: the user's alone, a new one each run, and one line for each path; a name
// with a line break would smuggle in a second path, so it stays out.
TEST_F(EditorLaunch, AListFileIsPrivateNewEachRunAndOneLineAPath) {
  editor.multipleFiles = true;
  editor.takesFileList = true;
  const std::vector<std::string> paths{Picture("a.jpg"), Picture("b\n/etc/passwd\r\n.jpg"),
                                       Picture("c.jpg")};
  EditorCommand first, second;
  ASSERT_TRUE(BuildEditorCommand(paths, editor, first));
  ASSERT_TRUE(BuildEditorCommand(paths, editor, second));
  EXPECT_NE(first.listFile, second.listFile);
  EXPECT_EQ(picora::test::ReadFile(first.listFile), paths[0] + "\r\n" + paths[2] + "\r\n");
  struct stat info {};
  ASSERT_EQ(::stat(first.listFile.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  EditorCommand none;
  EXPECT_FALSE(BuildEditorCommand({paths[1], paths[1]}, editor, none));
}

// Which paths an editor is given, without starting it.
TEST_F(EditorLaunch, ArgumentsFollowTheEditorKindAndTheBudget) {
  const std::string latin(1000, 'a');
  std::string chinese;
  for (int i = 0; i < 700; ++i) chinese += "圖";  // 700 characters, 2100 bytes
  struct Case {
    const char* name;
    bool several, list;
    std::vector<std::string> paths;
    std::vector<std::string> expected;  // empty: the list file
  } cases[] = {
      {"one-file editor takes the first only", false, false, {"/p/1", "/p/2"}, {"/p/1"}},
      {"list editor with one path gets it plainly", true, true, {"/p/1"}, {"/p/1"}},
      {"list flag without several files is ignored", false, true, {"/p/1", "/p/2"}, {"/p/1"}},
      // 1004 + 1004 stay below 2044; a third reaches it.
      {"budget stops before the path reaching it",
       true,
       false,
       {"/" + latin, "/" + latin, "/" + latin},
       {"/" + latin, "/" + latin}},
      // Counted in characters: 701 + 3 each, two fit; in bytes not even one would.
      {"budget counts characters, not bytes",
       true,
       false,
       {"/" + chinese, "/" + chinese, "/" + chinese},
       {"/" + chinese, "/" + chinese}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorTraits traits{"/bin/true", c.several, c.list};
    EditorCommand command;
    ASSERT_TRUE(BuildEditorCommand(c.paths, traits, command));
    EXPECT_EQ(command.arguments, c.expected);
    EXPECT_TRUE(command.listFile.empty());
    EXPECT_EQ(command.workingFolder, fs::path(c.paths[0]).parent_path().string());
  }
  EditorCommand none;
  EXPECT_FALSE(BuildEditorCommand({}, editor, none));
}

}  // namespace
