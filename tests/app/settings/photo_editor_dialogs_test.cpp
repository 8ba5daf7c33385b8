#include "app/settings/photo_editor_dialogs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QTimer>
#include <filesystem>

#include "app/settings/photo_editors.h"
#include "foundation/util/message_box.h"
#include "platform/registry.h"
#include "store_helpers.h"
#include "test_env.h"
#include "ui/common_dialogs.h"
#include "ui/help.h"
#include "ui/views/list_ctrl.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using picora::test::MakeTempDir;
using picora::test::WriteFile;

class PhotoEditorDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::RegDeleteTree(HKEY_CURRENT_USER, kPhotoEditorsKey);
    bin_ = MakeTempDir("editors");
    list_.SetKeyAndLoad(kPhotoEditorsKey);
    list_.AddEditor(std::make_unique<PhotoEditor>(Program("touchup").c_str(), "Touchup", 0, 0));
    foundation::SetMessageBoxHook([this](const foundation::MessageBoxRequest& r) {
      messages_.push_back(r.text);
      return foundation::IDOK;
    });
  }
  void TearDown() override {
    foundation::SetMessageBoxHook(nullptr);
    ui::SetFileDialogHook(nullptr);
  }
  std::string Program(const std::string& name) {
    const fs::path p = bin_ / name;
    WriteFile(p, "#!/bin/sh\n");
    chmod(p.c_str(), 0755);
    return p.string();
  }
  // The add/edit dialog that opens next is confirmed as soon as it shows.
  static void ConfirmNextDialog() {
    QTimer::singleShot(0, [] {
      if (QWidget* w = QApplication::activeModalWidget()) static_cast<QDialog*>(w)->accept();
    });
  }

  fs::path bin_;
  PhotoEditorList list_;
  std::vector<std::string> messages_;
};

TEST_F(PhotoEditorDialogsTest, ClickTogglesTheBoxWithinSixteenPixels) {
  CConfigPhotoEditors dialog;
  dialog.list = &list_;
  ASSERT_TRUE(dialog.Create());
  ui::ListCtrl* l = dialog.GetList();
  ASSERT_EQ(l->GetItemCount(), 2);
  const int left = l->GetSubItemRect(1, 1, ui::LVIR_BOUNDS).left;
  PhotoEditor* user = list_.GetAt(1);
  ASSERT_EQ(user->multipleSupport, 0);
  struct Case {
    int x;
    int expected;
  };
  for (const Case& c : {Case{left + 3, 1}, Case{left + 15, 0}, Case{left + 16, 0},
                        Case{left - 1, 0}, Case{left, 1}}) {
    dialog.OnListClick(1, c.x);
    EXPECT_EQ(user->multipleSupport, c.expected) << c.x - left;
    EXPECT_EQ(l->GetSubItemImage(1, 1), c.expected);
  }
  // The program itself keeps its multiple support.
  dialog.OnListClick(0, l->GetSubItemRect(0, 1, ui::LVIR_BOUNDS).left + 3);
  EXPECT_EQ(list_.GetAt(0)->multipleSupport, 1);
  dialog.EndDialog(ui::IDCANCEL);
}

TEST_F(PhotoEditorDialogsTest, AddingAListedProgramIsRefused) {
  CConfigPhotoEditors dialog;
  dialog.list = &list_;
  ASSERT_TRUE(dialog.Create());
  std::string chosen = list_.GetAt(1)->GetPath();
  ui::SetFileDialogHook([&](const ui::FileDialogRequest&) {
    ui::FileDialogAnswer a;
    a.result = ui::IDOK;
    a.paths = {chosen};
    return a;
  });
  ConfirmNextDialog();
  dialog.OnAdd();
  EXPECT_EQ(list_.GetSize(), 2);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], "您選取要新增的相片編輯器已經在清單中");

  // A new program is added, named after its file, and selected.
  chosen = Program("retouch");
  ConfirmNextDialog();
  dialog.OnAdd();
  ASSERT_EQ(list_.GetSize(), 3);
  EXPECT_STREQ(list_.GetAt(2)->GetName(), "retouch");
  EXPECT_EQ(dialog.GetSelectedRow(), 2);
  dialog.EndDialog(ui::IDCANCEL);
}

TEST_F(PhotoEditorDialogsTest, OnlyOkSaves) {
  for (const int end : {ui::IDCANCEL, ui::IDOK}) {
    SCOPED_TRACE(end);
    CConfigPhotoEditors dialog;
    dialog.list = &list_;
    ASSERT_TRUE(dialog.Create());
    dialog.SelectRow(1);
    dialog.OnSetDefault();
    EXPECT_EQ(list_.defaultIndex, 1);
    if (end == ui::IDOK) {
      dialog.OnOK();
      EXPECT_EQ(test::Names(test::ReadAll(kPhotoEditorsKey)),
                (std::vector<std::string>{"Touchup", ""}));
    } else {
      dialog.OnCancel();
      EXPECT_TRUE(test::ReadAll(kPhotoEditorsKey).empty());
    }
  }
}

TEST_F(PhotoEditorDialogsTest, ButtonsFollowTheSelection) {
  CConfigPhotoEditors dialog;
  dialog.list = &list_;
  ASSERT_TRUE(dialog.Create());
  ui::ListCtrl* l = dialog.GetList();
  auto enabled = [&](UINT id) { return dialog.GetDlgItem(id)->isEnabled(); };
  // The program itself is selected first: it can only be made the default.
  EXPECT_FALSE(enabled(IDC_EDITOR_EDIT));
  EXPECT_FALSE(enabled(IDC_EDITOR_REMOVE));
  EXPECT_TRUE(enabled(IDC_EDITOR_SET_DEFAULT));
  dialog.SelectRow(1);
  EXPECT_TRUE(enabled(IDC_EDITOR_EDIT));
  dialog.OnRemove();
  EXPECT_EQ(list_.GetSize(), 1);
  EXPECT_EQ(l->GetItemCount(), 1);
  EXPECT_FALSE(enabled(IDC_EDITOR_SET_DEFAULT));
  dialog.EndDialog(ui::IDCANCEL);
}

}  // namespace
TEST_F(PhotoEditorDialogsTest, F1AndTheContextMenuShowTheControlsPopUpHelp) {
  struct Call {
    UINT command;
    DWORD topic;
    bool operator==(const Call&) const = default;
  };
  std::vector<Call> calls;
  auto previous = ui::SetHelpHandler(
      [&](QWidget* owner, const std::string& file, UINT command, std::uintptr_t data) {
        EXPECT_EQ(file, "Picora7.chm");
        DWORD topic = 0;
        for (const auto* pairs = reinterpret_cast<const DWORD*>(data); pairs[0]; pairs += 2)
          if (pairs[0] == ui::ControlId(owner)) topic = pairs[1];
        calls.push_back({command, topic});
        return true;
      });
  CConfigPhotoEditors dialog;
  dialog.list = &list_;
  ASSERT_TRUE(dialog.Create());
  dialog.show();
  QApplication::processEvents();
  auto centre = [&](UINT id) {
    const QPoint p = dialog.GetDlgItem(id)->mapToGlobal(dialog.GetDlgItem(id)->rect().center());
    return POINT{p.x(), p.y()};
  };
  // F1 names the control under the mouse; with the mouse elsewhere, the focused one.
  ui::HELPINFO info;
  info.item = dialog.GetDlgItem(IDC_EDITOR_LIST);
  info.mousePos = centre(IDC_EDITOR_ADD);
  dialog.SendMessage(ui::WM_HELP, 0, LPARAM(&info));
  info.item = dialog.GetDlgItem(IDC_EDITOR_REMOVE);
  info.mousePos = {-5000, -5000};
  dialog.SendMessage(ui::WM_HELP, 0, LPARAM(&info));
  // The context menu: none over the list, which has its own.
  dialog.SendMessage(ui::WM_CONTEXTMENU, WPARAM(dialog.GetDlgItem(IDC_EDITOR_LIST)), 0);
  dialog.SendMessage(ui::WM_CONTEXTMENU, WPARAM(dialog.GetDlgItem(IDC_EDITOR_SET_DEFAULT)), 0);
  ui::SetHelpHandler(previous);
  EXPECT_EQ(calls, (std::vector<Call>{
                       {ui::HH_TP_HELP_WM_HELP, 242 * 10000 + IDC_EDITOR_ADD},
                       {ui::HH_TP_HELP_WM_HELP, 242 * 10000 + IDC_EDITOR_REMOVE},
                       {ui::HH_TP_HELP_CONTEXTMENU, 242 * 10000 + IDC_EDITOR_SET_DEFAULT},
                   }));
  dialog.OnCancel();
}

}  // namespace app
