// The screen saver's set-up: the list of its pictures ("kespa.data", read back from its bytes
// alone), a write that fails part way (a file-size limit, as a full disk fails it) keeping
// the earlier list, its line in XScreenSaver's settings file with the user's other settings
// kept, and the dialog run from the browser's Create > screen saver over real pictures, whose
// list the slide-show player then plays as the screen saver.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QImage>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/settings/slide_show_options.h"
#include "browser/tool_commands.h"
#include "create/slideshow/glimmerbox_options.h"
#include "create/slideshow/kespa_data.h"
#include "create/slideshow/kespa_dlg.h"
#include "create/slideshow/kespa_file_list.h"
#include "create/slideshow/player_program.h"
#include "create/slideshow/screen_saver_install.h"
#include "create_window_fixture.h"
#include "dialog_script.h"
#include "slide_show_fixtures.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using create::KespaEntry;

std::string Put32(std::uint32_t value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[std::size_t(i)] = char(value >> (8 * i));
  return bytes;
}

// The file's bytes as its readers expect them, built here by hand.
std::string Expected(const std::vector<KespaEntry>& entries) {
  std::string bytes = Put32(100);
  for (const KespaEntry& e : entries)
    bytes += Put32(std::uint32_t(e.path.size())) + Put32(std::uint32_t(e.header.size())) +
             Put32(std::uint32_t(e.footer.size())) + e.path + e.header + e.footer;
  return bytes;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return lines;
}

// ---------------------------------------------------------------- the list's file

TEST(KespaData, BytesAreTheVersionThenEachEntrysLengthsAndTexts) {
  const std::vector<KespaEntry> entries = {
      {"/photos/a.jpg", "Harbour 港口", ""}, {"/photos/b c.png", "", "footer"}, {"/x", "", ""}};
  EXPECT_EQ(create::EncodeKespaData(entries), Expected(entries));
  EXPECT_EQ(create::EncodeKespaData({}), Put32(100));

  struct Case {
    const char* name;
    std::string bytes;
    bool read;
    std::size_t entries;
  };
  const std::string whole = Expected(entries);
  const std::size_t firstEntry = 12 + entries[0].path.size() + entries[0].header.size();
  const Case cases[] = {
      {"whole", whole, true, 3},
      {"an entry cut short ends the reading", whole.substr(0, whole.size() - 1), true, 2},
      {"lengths cut short", whole.substr(0, 4 + firstEntry + 6), true, 1},
      {"a length past the end", Put32(100) + Put32(0xFFFFFFF0u) + Put32(0) + Put32(0) + "abc", true,
       0},
      {"lengths whose sum wraps", Put32(100) + Put32(0xFFFFFFFFu) + Put32(2) + Put32(0), true, 0},
      {"another version", Put32(101) + whole.substr(4), false, 0},
      {"too short for a version", "\x64\0", false, 0},
  };
  for (const Case& c : cases) {
    std::vector<KespaEntry> read;
    EXPECT_EQ(create::DecodeKespaData(c.bytes, read), c.read) << c.name;
    ASSERT_EQ(read.size(), c.entries) << c.name;
    for (std::size_t i = 0; i < read.size(); ++i) EXPECT_EQ(read[i], entries[i]) << c.name;
  }
}

TEST(KespaData, WrittenInPlaceOfTheOldFileAndAFailedWriteKeepsIt) {
  const fs::path folder = picora::test::MakeTempDir("kespa-write") / "picora";
  const fs::path path = folder / "kespa.data";
  // The folder is made when missing.
  const std::vector<KespaEntry> first = {{"/photos/a.jpg", "A", ""}, {"/photos/b.jpg", "B", ""}};
  ASSERT_EQ(create::WriteKespaData(path, first), 0);
  const std::string old = picora::test::ReadFile(path);
  EXPECT_EQ(old, Expected(first));
  std::vector<KespaEntry> back;
  ASSERT_TRUE(create::ReadKespaData(path, back));
  EXPECT_EQ(back, first);
  // A file larger than the limit is not read.
  EXPECT_FALSE(create::ReadKespaData(path, back, old.size() - 1));
  EXPECT_TRUE(back.empty());

  // A longer list written where no more than a few bytes fit fails part way, as a full disk
  // fails it (in a child: the limit holds for the whole process).
  std::vector<KespaEntry> longer;
  for (int i = 0; i < 200; ++i)
    longer.push_back({"/photos/p_" + std::to_string(i) + ".jpg", "", ""});
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{512, 512};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(10);
    ::_exit(create::WriteKespaData(path, longer) == EFBIG ? 0 : 11);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the write failed with the file-size error";
  EXPECT_EQ(picora::test::ReadFile(path), old) << "the earlier list is kept byte for byte";
  EXPECT_EQ(create_test::Tree(folder), std::vector<std::string>{"kespa.data"})
      << "no temporary left";

  // A folder that cannot be made fails without a file anywhere.
  picora::test::WriteFile(folder / "plain", "x");
  EXPECT_EQ(create::WriteKespaData(folder / "plain" / "kespa.data", first), ENOTDIR);
}

// ---------------------------------------------------------------- XScreenSaver's settings

const char* const kSettings =
    "# XScreenSaver Preferences File\n"
    "timeout:\t0:10:00\n"
    "mode:\t\trandom\n"
    "selected:\t-1\n"
    "\n"
    "programs:\t\t\t\t\t\t\t      \\\n"
    "\t\t\t\tmaze -root\t\t\t\t    \\n\\\n"
    "- \t\t\t\t\"Bouncing Cow\"  bouncingcow -root\t    \\n\\\n"
    "  GL: \t\t\t\tsuperquadrics -root\t\t\t    \\n\n"
    "\n"
    "pointerHysteresis:\t10\n";

TEST(XScreenSaverSettings, OurLineJoinsTheListAndEveryOtherLineStays) {
  const std::string player = "/opt/picora/bin/picora-slideshow-player";
  const std::string line = "  \"Picora\"  '/opt/picora/bin/picora-slideshow-player' -s  \\n";
  const std::vector<std::string> before = Lines(kSettings);
  struct Case {
    const char* name;
    std::string text;
    bool makeDefault;
    std::vector<std::string> lines;
  };
  std::vector<std::string> added = before;
  added[8] += "\\";
  added.insert(added.begin() + 9, line);
  std::vector<std::string> chosen = added;
  chosen[2] = "mode:\t\tone";
  chosen[3] = "selected:\t3";
  const Case cases[] = {
      {"added after the last entry", kSettings, false, added},
      {"made the one that runs", kSettings, true, chosen},
      {"a file without a list gets one",
       "timeout:\t0:10:00\n",
       false,
       {"timeout:\t0:10:00", "programs:\t\t\\", line}},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    ASSERT_TRUE(create::InstallScreenSaverInText(text, "Picora", player, c.makeDefault)) << c.name;
    EXPECT_EQ(Lines(text), c.lines) << c.name;
    // Installed again (the program moved): the one line is replaced, nothing else changes.
    std::string again = text;
    ASSERT_TRUE(
        create::InstallScreenSaverInText(again, "Picora", "/usr/bin/picora-player", c.makeDefault));
    std::vector<std::string> replaced = c.lines;
    for (std::string& l : replaced)
      if (l.find("\"Picora\"") != std::string::npos) {
        const bool continues = l.ends_with("\\n\\");
        l = l.substr(0, l.find("\"Picora\"")) + "\"Picora\"  '/usr/bin/picora-player' -s  \\n" +
            (continues ? "\\" : "");
      }
    EXPECT_EQ(Lines(again), replaced) << c.name;
  }
  // A second screen saver of ours stands after the first; its name is its own.
  std::string two = kSettings;
  ASSERT_TRUE(create::InstallScreenSaverInText(two, "Picora", player, false));
  ASSERT_TRUE(create::InstallScreenSaverInText(two, create::BuiltScreenSaverName("Trip"),
                                               "/home/u/it's \\ here", true));
  const std::vector<std::string> lines = Lines(two);
  ASSERT_EQ(lines.size(), before.size() + 2);
  EXPECT_EQ(lines[10], "  \"Picora: Trip\"  '/home/u/it'\\\\''s \\\\ here' -s  \\n")
      << "quoted for the shell, escaped for the resource file";
  EXPECT_EQ(lines[3], "selected:\t4");
  // A path that would break the line is refused, the text untouched.
  std::string refused = kSettings;
  EXPECT_FALSE(create::InstallScreenSaverInText(refused, "Picora", "/tmp/a\nmode: off", true));
  EXPECT_EQ(refused, kSettings);
}

TEST(XScreenSaverSettings, TheFileIsRewrittenThroughATemporaryAndAMissingOneIsNotMade) {
  const fs::path home = picora::test::MakeTempDir("xscreensaver-home");
  const fs::path config = home / ".xscreensaver";
  picora::test::WriteFile(config, kSettings);
  ASSERT_EQ(::chmod(config.c_str(), 0600), 0);
  ASSERT_EQ(create::InstallScreenSaver("Picora", "/opt/p", false, config), 0);
  const std::string text = picora::test::ReadFile(config);
  EXPECT_EQ(Lines(text).size(), Lines(kSettings).size() + 1);
  EXPECT_NE(text.find("\"Picora\"  '/opt/p' -s"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat(config.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "the file keeps its permissions";
  EXPECT_EQ(create_test::Tree(home), std::vector<std::string>{".xscreensaver"});
  // A link to the settings kept elsewhere: the file it names changes, the link stays.
  const fs::path kept = home / "dotfiles";
  fs::create_directories(kept);
  fs::rename(config, kept / "xscreensaver");
  fs::create_symlink(kept / "xscreensaver", config);
  ASSERT_EQ(create::InstallScreenSaver("Picora", "/opt/q", false, config), 0);
  EXPECT_TRUE(fs::is_symlink(config));
  EXPECT_NE(picora::test::ReadFile(kept / "xscreensaver").find("'/opt/q'"), std::string::npos);
  // Where XScreenSaver is not in use there is no file, and none is made.
  const fs::path none = picora::test::MakeTempDir("no-xscreensaver") / ".xscreensaver";
  EXPECT_EQ(create::InstallScreenSaver("Picora", "/opt/p", true, none), ENOENT);
  EXPECT_FALSE(fs::exists(none));
}

// ---------------------------------------------------------------- the dialog in the browser

class ScreenSaverDialog : public create_test::CreateWindowFixture {
 protected:
  void SetUp() override {
    CreateWindowFixture::SetUp();
    home = root / "home";
    fs::create_directories(home);
    const char* old = std::getenv("HOME");
    oldHome_ = old ? old : "";
    ::setenv("HOME", home.c_str(), 1);
    // Each test starts without a list of an earlier one.
    fs::remove(create::KespaDataPath());
  }
  void TearDown() override {
    ::setenv("HOME", oldHome_.c_str(), 1);
    CreateWindowFixture::TearDown();
  }
  // The screen saver's header: "By " and the picture's name.
  void SetHeader() {
    app::CSlideShowOptions settings(create::CGlimmerboxOptions::DefaultKeyPath(),
                                    app::kScreenSaverPrefix);
    settings.useHeader = 1;
    settings.SetHeaderText("By " + NameToken());
    settings.useFooter = 0;
  }
  // Runs Create > screen saver with `step` driving the dialog once it shows; a dialog the
  // step left open is cancelled.
  void RunDialog(const std::function<void(create::CKespaDlg&)>& step) {
    picora::test::DialogScript script;
    bool ran = false;
    script.Then([&](QWidget* shown) {
      auto* dialog = dynamic_cast<create::CKespaDlg*>(shown);
      ASSERT_NE(dialog, nullptr);
      ran = true;
      step(*dialog);
      if (dialog->isVisible()) dialog->OnCancel();
    });
    ASSERT_TRUE(Execute(CREATE_KESPA));
    EXPECT_TRUE(ran);
  }
  static std::vector<std::string> Names(create::CKespaFileList* list) {
    std::vector<std::string> names;
    for (int i = 0; i < list->GetItemCount(true); ++i) names.push_back(list->GetItem(i)->GetName());
    return names;
  }
  static void Press(create::CKespaDlg& dialog, UINT id) {
    auto* button = dynamic_cast<QAbstractButton*>(dialog.GetDlgItem(id));
    ASSERT_NE(button, nullptr);
    button->click();
  }

  fs::path home;

 private:
  std::string oldHome_;
};

TEST_F(ScreenSaverDialog, OkWritesTheListInstallsTheLineAndThePlayerPlaysIt) {
  MakePictures(4);
  picora::test::WriteFile(folder / "notes.txt", "not a picture");
  OpenBrowser(5);
  SetHeader();
  picora::test::WriteFile(home / ".xscreensaver", kSettings);
  ASSERT_TRUE(Offered(CREATE_KESPA));
  EXPECT_TRUE(Offered(CREATE_PDF)) << "the PDF wizard stands beside it";
  Select({"p_0.jpg", "p_2.jpg", "notes.txt"});
  const fs::path data = create::KespaDataPath();

  // One picture is too few: the dialog says so and stays.
  RunDialog([&](create::CKespaDlg& dialog) {
    create::CKespaFileList* list = dialog.GetFileList();
    EXPECT_EQ(Names(list), (std::vector<std::string>{"p_0.jpg", "p_2.jpg"})) << "pictures only";
    EXPECT_FALSE(dialog.GetDlgItem(create::CKespaDlg::kRemove)->isEnabled());
    list->GetList()->SetItemState(1, ui::LVIS_SELECTED, ui::LVIS_SELECTED);
    ASSERT_TRUE(picora::test::PumpUntil(
        [&] {
          idle.OnIdle(0);  // as the event loop runs it once the queue is empty
          return dialog.GetDlgItem(create::CKespaDlg::kRemove)->isEnabled();
        },
        30000))
        << "the list tells the dialog of its selection";
    Press(dialog, create::CKespaDlg::kRemove);
    EXPECT_EQ(Names(list), std::vector<std::string>{"p_0.jpg"});
    boxes.clear();
    Press(dialog, ui::IDOK);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(dialog.isVisible());
  });
  EXPECT_FALSE(fs::exists(data)) << "cancelled: no list written";

  RunDialog([&](create::CKespaDlg& dialog) {
    EXPECT_EQ(Names(dialog.GetFileList()), (std::vector<std::string>{"p_0.jpg", "p_2.jpg"}));
    dialog.CheckDlgButton(create::CKespaDlg::kSetDefault, 1);
    boxes.clear();
    Press(dialog, ui::IDOK);
    EXPECT_FALSE(dialog.isVisible()) << ::testing::PrintToString(boxes);
  });
  const std::vector<KespaEntry> written = {{(folder / "p_0.jpg").string(), "By p_0.jpg", ""},
                                           {(folder / "p_2.jpg").string(), "By p_2.jpg", ""}};
  EXPECT_EQ(picora::test::ReadFile(data), Expected(written));
  EXPECT_EQ(create_test::Tree(data.parent_path()), std::vector<std::string>{"kespa.data"});
  // XScreenSaver runs the player now; the user's other settings stay.
  const std::vector<std::string> lines = Lines(picora::test::ReadFile(home / ".xscreensaver"));
  ASSERT_EQ(lines.size(), Lines(kSettings).size() + 1);
  EXPECT_EQ(lines[9], "  \"Picora\"  '" + create::PlayerProgramPath() + "' -s  \\n");
  EXPECT_EQ(lines[2], "mode:\t\tone");
  EXPECT_EQ(lines[3], "selected:\t3");
  EXPECT_EQ(lines[0], "# XScreenSaver Preferences File");
  EXPECT_EQ(lines.back(), "pointerHysteresis:\t10");

  // The player alone, run as the screen saver, shows the first picture of the list.
  const fs::path frame = root / "frame.png";
  const slideshow_test::Run run = slideshow_test::RunProgram(
      {create::PlayerProgramPath(), "-s", "--first-frame", frame.string()},
      {"QT_QPA_PLATFORM=offscreen"});
  ASSERT_EQ(run.status, 0) << run.err;
  const QImage shown(QString::fromStdString(frame.string()));
  ASSERT_FALSE(shown.isNull());
  const QRgb middle = shown.pixel(shown.width() / 2, shown.height() / 2);
  EXPECT_GT(qRed(middle), 200) << "p_0.jpg is red";
  EXPECT_LT(qGreen(middle), 60);

  // The pictures of the last set-up come back, the browser's selection first.
  Select({"p_3.jpg"});
  const std::string before = picora::test::ReadFile(data);
  RunDialog([&](create::CKespaDlg& dialog) {
    EXPECT_EQ(Names(dialog.GetFileList()),
              (std::vector<std::string>{"p_3.jpg", "p_0.jpg", "p_2.jpg"}));
    // A write that fails part way (a full disk) says so, keeps the dialog open and the
    // earlier list as it was.
    boxes.clear();
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const rlimit small{16, old.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    Press(dialog, ui::IDOK);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, SIG_DFL);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(data.string()), std::string::npos) << boxes[0];
    EXPECT_TRUE(dialog.isVisible());
  });
  EXPECT_EQ(picora::test::ReadFile(data), before);
  EXPECT_EQ(create_test::Tree(data.parent_path()), std::vector<std::string>{"kespa.data"});
}

TEST_F(ScreenSaverDialog, WithoutXScreenSaverTheDialogSaysHowToRunItByHand) {
  MakePictures(2);
  OpenBrowser(2);
  Select({"p_0.jpg", "p_1.jpg"});
  RunDialog([&](create::CKespaDlg& dialog) {
    dialog.CheckDlgButton(create::CKespaDlg::kSetDefault, 1);
    boxes.clear();
    Press(dialog, ui::IDOK);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("'" + create::PlayerProgramPath() + "' -s"), std::string::npos)
        << boxes[0];
    EXPECT_NE(boxes[0].find("xscreensaver"), std::string::npos) << "what to install";
  });
  EXPECT_FALSE(fs::exists(home / ".xscreensaver")) << "no settings file is made";
  EXPECT_TRUE(fs::exists(create::KespaDataPath()));
}

}  // namespace
