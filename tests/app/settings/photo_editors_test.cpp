#include "app/settings/photo_editors.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QMenu>
#include <QPixmap>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/folders.h"
#include "platform/registry.h"
#include "resources/menus.h"
#include "store_helpers.h"
#include "test_env.h"
#include "ui/menu.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using picora::test::MakeTempDir;
using picora::test::ReadFile;
using picora::test::WriteFile;

// A program standing in for an editor: it writes each argument it got on a line of its own.
fs::path MakeRecorder(const fs::path& folder, const std::string& name, const fs::path& log) {
  const fs::path program = folder / name;
  WriteFile(program, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" +
                         log.string() + "'\n");
  chmod(program.c_str(), 0755);
  return program;
}

std::string WaitForFile(const fs::path& path, size_t lines) {
  for (int i = 0; i < 200; ++i) {
    const std::string text = ReadFile(path);
    if (size_t(std::count(text.begin(), text.end(), '\n')) >= lines) return text;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return ReadFile(path);
}

class PhotoEditorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bin_ = MakeTempDir("bin");
    oldPath_ = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", (bin_.string() + ":" + oldPath_).c_str(), 1);
    platform::RegDeleteTree(HKEY_CURRENT_USER, kPhotoEditorsKey);
  }
  void TearDown() override {
    setenv("PATH", oldPath_.c_str(), 1);
    platform::SetRegistryRootWritable(HKEY_CURRENT_USER, true);
  }
  fs::path Program(const std::string& name) {
    const fs::path p = bin_ / name;
    WriteFile(p, "#!/bin/sh\n");
    chmod(p.c_str(), 0755);
    return p;
  }
  std::unique_ptr<PhotoEditor> User(const fs::path& path, const char* name) {
    return std::make_unique<PhotoEditor>(path.c_str(), name, 0, 0);
  }
  static std::vector<std::string> NamesOf(const PhotoEditorList& list) {
    std::vector<std::string> names;
    for (int i = 0; i < list.GetSize(); ++i) names.push_back(list.GetAt(i)->GetName());
    return names;
  }

  fs::path bin_;
  std::string oldPath_;
};

TEST_F(PhotoEditorsTest, NewUserHasOnlyThisProgram) {
  PhotoEditorList list;
  list.SetKeyAndLoad(kPhotoEditorsKey);
  ASSERT_EQ(list.GetSize(), 1);
  PhotoEditor* self = list.GetAt(0);
  EXPECT_STREQ(self->GetName(), "Picora");
  EXPECT_EQ(self->GetPath(), platform::GetProgramPath());
  EXPECT_TRUE(self->IsBuiltIn());
  EXPECT_TRUE(self->IsInternalEditor());
  EXPECT_EQ(self->multipleSupport, 1);
  EXPECT_FALSE(self->AcceptsFileList());
  EXPECT_EQ(list.defaultIndex, 0);
}

TEST_F(PhotoEditorsTest, MakersEditorsAreFoundOnPath) {
  struct Case {
    std::vector<std::string> installed;
    std::vector<std::string> names;  // after the program itself
    int defaultIndex;
  };
  const Case cases[] = {
      {{"brushmill2"}, {"brushmill2"}, 0},
      {{"brushmill2", "vizorovazudero3", "brushmill3"}, {"brushmill2", "vizorovazudero3"}, 2},
      {{"brushmill3", "brushmilllite"}, {"brushmilllite", "brushmill3"}, 2},
  };
  for (const Case& c : cases) {
    for (const auto& e : fs::directory_iterator(bin_)) fs::remove(e.path());
    for (const std::string& name : c.installed) Program(name);
    PhotoEditorList list;
    list.SetKeyAndLoad(kPhotoEditorsKey);
    std::vector<std::string> expected{"Picora"};
    expected.insert(expected.end(), c.names.begin(), c.names.end());
    EXPECT_EQ(NamesOf(list), expected);
    EXPECT_EQ(list.defaultIndex, c.defaultIndex);
    for (int i = 1; i < list.GetSize(); ++i) {
      PhotoEditor* e = list.GetAt(i);
      EXPECT_TRUE(e->IsBuiltIn());
      EXPECT_FALSE(e->IsInternalEditor());
      EXPECT_EQ(e->multipleSupport, 1) << e->GetName();
      // No version can be read from a program file here: never a file list.
      EXPECT_FALSE(e->AcceptsFileList());
    }
  }
}

TEST_F(PhotoEditorsTest, DesktopEntryNamesTheEditor) {
  const fs::path entry = MakeTempDir("entries") / "shade.desktop";
  WriteFile(entry,
            "[Desktop Entry]\nType=Application\nName=Shade\nName[zh_TW]=陰影\nExec=shade %F\n");
  EXPECT_EQ(PhotoEditor::DisplayNameOf(entry.string()), "Shade");
  EXPECT_EQ(PhotoEditor::DisplayNameOf("/opt/tools/retouch.bin"), "retouch");
}

TEST_F(PhotoEditorsTest, UserEditorsRoundTripWithUniqueNames) {
  const fs::path a = Program("touchup"), b = Program("touchup-beta"), c = Program("gone");
  {
    PhotoEditorList list;
    list.SetKeyAndLoad(kPhotoEditorsKey);
    EXPECT_TRUE(list.AddEditor(User(a, "Touchup")));
    EXPECT_TRUE(list.AddEditor(User(b, "touchup")));  // same name without case
    EXPECT_TRUE(list.AddEditor(User(c, "Gone")));
    EXPECT_FALSE(list.AddEditor(User(a, "Other")));  // the path is listed
    EXPECT_EQ(NamesOf(list),
              (std::vector<std::string>{"Picora", "Touchup", "touchup (2)", "Gone"}));
    list.GetAt(1)->multipleSupport = 1;
    list.defaultIndex = 2;
    list.Save();
  }
  fs::remove(c);  // a program that went away is dropped at the next load
  PhotoEditorList list;
  list.SetKeyAndLoad(kPhotoEditorsKey);
  ASSERT_EQ(NamesOf(list), (std::vector<std::string>{"Picora", "Touchup", "touchup (2)"}));
  EXPECT_EQ(list.GetAt(2)->GetPath(), b.string());
  EXPECT_EQ(list.defaultIndex, 2);
  // The sub-key now says who takes several files: this program was saved with it.
  EXPECT_EQ(list.GetAt(0)->multipleSupport, 1);
  EXPECT_EQ(list.GetAt(1)->multipleSupport, 1);
  EXPECT_EQ(list.GetAt(2)->multipleSupport, 0);
  // Saving again removes the value of the editor that is gone.
  list.Save();
  const auto names = test::Names(test::ReadAll(kPhotoEditorsKey));
  EXPECT_EQ(names, (std::vector<std::string>{"Touchup", "touchup (2)", ""}));
}

TEST_F(PhotoEditorsTest, PathsCompareWithCase) {
  const fs::path lower = Program("retouch"), upper = Program("Retouch");
  PhotoEditorList list;
  list.SetKeyAndLoad(kPhotoEditorsKey);
  EXPECT_TRUE(list.AddEditor(User(lower, "a")));
  EXPECT_TRUE(list.AddEditor(User(upper, "b")));
  EXPECT_EQ(list.GetSize(), 3);
}

TEST_F(PhotoEditorsTest, RemovingKeepsOrMovesTheDefault) {
  Program("brushmill2");
  const fs::path a = Program("one"), b = Program("two");
  PhotoEditorList list;
  list.SetKeyAndLoad(kPhotoEditorsKey);  // Picora, brushmill2
  list.AddEditor(User(a, "One"));
  list.AddEditor(User(b, "Two"));
  EXPECT_FALSE(list.RemoveEditor(list.GetAt(0)));  // built in

  list.defaultIndex = 3;                          // Two
  ASSERT_TRUE(list.RemoveEditor(list.GetAt(2)));  // One, before the default
  EXPECT_STREQ(list.GetDefault()->GetName(), "Two");

  ASSERT_TRUE(list.RemoveEditor(list.GetAt(2)));  // the default itself
  EXPECT_EQ(list.defaultIndex, 1);                // the last built-in entry
  EXPECT_STREQ(list.GetDefault()->GetName(), "brushmill2");
}

TEST_F(PhotoEditorsTest, AStoreThatRefusesWritesLosesNothing) {
  const fs::path a = Program("one"), b = Program("two");
  {
    PhotoEditorList list;
    list.SetKeyAndLoad(kPhotoEditorsKey);
    list.AddEditor(User(a, "One"));
    list.AddEditor(User(b, "Two"));
    list.Save();
  }
  PhotoEditorList list;
  list.SetKeyAndLoad(kPhotoEditorsKey);
  list.RemoveEditor(list.GetAt(1));
  list.AddEditor(User(Program("three"), "Three"));
  platform::SetRegistryRootWritable(HKEY_CURRENT_USER, false);
  list.Save();
  platform::SetRegistryRootWritable(HKEY_CURRENT_USER, true);
  PhotoEditorList again;
  again.SetKeyAndLoad(kPhotoEditorsKey);
  EXPECT_EQ(NamesOf(again), (std::vector<std::string>{"Picora", "One", "Two"}));
}

TEST_F(PhotoEditorsTest, MenuItemsAndImages) {
  Program("brushmill2");
  PhotoEditorList list;
  list.SetKeyAndLoad(kPhotoEditorsKey);
  list.AddEditor(User(Program("one"), "One"));
  list.defaultIndex = 2;
  QMenu menu;
  list.BuildMenu(&menu, nullptr);
  ASSERT_EQ(menu.actions().size(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(ui::CommandOf(menu.actions()[i]), UINT(kFirstEditorCommand + i));
    EXPECT_EQ(menu.actions()[i]->text().toStdString(), list.GetAt(i)->GetName());
  }
  EXPECT_EQ(ui::GetMenuDefaultItem(&menu), UINT(kFirstEditorCommand + 2));
  EXPECT_EQ(list.GetEditorByCommand(kFirstEditorCommand + 1), list.GetAt(1));
  EXPECT_EQ(list.GetEditorByCommand(kFirstEditorCommand + 3), nullptr);
  EXPECT_EQ(list.GetEditorByCommand(kFirstEditorCommand - 1), nullptr);

  QPixmap strip;
  std::vector<int> ids;
  list.BuildMenuImages(strip, ids);
  EXPECT_EQ(strip.size(), QSize(48, 16));
  EXPECT_EQ(ids, (std::vector<int>{33000, 33001, 33002}));

  PhotoEditorList empty;
  QMenu none;
  empty.BuildMenu(&none, nullptr);
  EXPECT_TRUE(none.actions().isEmpty());
}

TEST_F(PhotoEditorsTest, LaunchPassesEveryPathWhole) {
  const fs::path log = MakeTempDir("log") / "args.txt";
  const fs::path recorder = MakeRecorder(bin_, "recorder", log);
  const std::vector<std::string> files{"/photos/a b/one.jpg", "/photos/it's \"two\".jpg"};

  PhotoEditor several(recorder.c_str(), "Recorder", 0, 0);
  several.multipleSupport = 1;
  auto runs = PhotoEditorRuns(several, files);
  ASSERT_EQ(runs.size(), 1u);
  ASSERT_TRUE(LaunchPhotoEditor(several, files));
  EXPECT_EQ(WaitForFile(log, 2), files[0] + "\n" + files[1] + "\n");

  fs::remove(log);
  PhotoEditor single(recorder.c_str(), "Recorder", 0, 0);
  runs = PhotoEditorRuns(single, files);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[1], (std::vector<std::string>{recorder.string(), files[1]}));
}

}  // namespace
}  // namespace app
