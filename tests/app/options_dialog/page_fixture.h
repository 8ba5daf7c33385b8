#pragma once
// Driving pages of the Options dialog as a user would: the dialog opened at a page over a
// page table of the test's choosing, OK and the opener's save, and the store read back.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QTimer>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "../settings/store_helpers.h"
#include "app/options_dialog/options_dlg.h"
#include "app/options_dialog/options_pages.h"
#include "app/settings/global_options.h"
#include "foundation/util/window_helpers.h"
#include "ui/message_box.h"

namespace app::test {

class PageTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    foundation::SetScreenBitDepthOverride(24);
    previousBox_ = ui::SetMessageBoxHook([this](const ui::MessageBoxRequest& r) {
      boxes.push_back(r);
      return boxAnswer;
    });
  }
  void TearDown() override {
    dlg.reset();
    options.reset();
    global_.Reset(nullptr);
    globalObject_.reset();
    ui::SetMessageBoxHook(previousBox_);
    foundation::SetScreenBitDepthOverride(0);
    SettingsTest::TearDown();
  }

  // Empties the store, once the groups of the last dialog are gone (they write what the
  // store lacks when they end).
  void ClearStore() {
    dlg.reset();
    options.reset();
    foundation::DeleteRegistryTree(HKEY_CURRENT_USER, kRegistryRoot);
  }
  // Opens the dialog at `pageId` over the whole page table, with groups read from the store
  // as it is now; `parent` stands for the opener.
  template <class Page>
  Page* Open(UINT pageId, QWidget* parent = nullptr, bool fromBrowser = true) {
    dlg.reset();
    options = std::make_unique<COptions>();
    global_.Reset(nullptr);
    globalObject_ = std::make_unique<CGlobalOptions>();
    global_.Reset(globalObject_.get());
    dlg = std::make_unique<COptionsDlg>(parent, options.get(), nullptr, fromBrowser);
    dlg->SetGlobalOptions(global_);
    dlg->SetStartPage(pageId);
    dlg->Create();
    auto* shown = dynamic_cast<Page*>(dlg->GetActivePage());
    EXPECT_NE(shown, nullptr) << "page " << pageId;
    return shown;
  }
  // OK, then what the opener does: save every group (the application saves the global
  // ones). Answers the dialog's result.
  int Ok() {
    dlg->OnOK();
    options->SaveAll();
    globalObject_->Save();
    return dlg->GetResult();
  }
  DWORD Mask() const { return dlg->GetChangeMask(); }
  static void Click(ui::Dialog* page, UINT id) { page->GetDlgItem<QAbstractButton>(id)->click(); }
  static bool Enabled(ui::Dialog* page, UINT id) { return page->GetDlgItem(id)->isEnabled(); }
  // Chooses a list item as the user does, so the page hears of it.
  static void Pick(QComboBox* list, int item) { list->setCurrentIndex(item); }
  static std::string StoredText(const char* name, const std::string& path = kRegistryRoot) {
    foundation::RegKey key;
    key.OpenRead(HKEY_CURRENT_USER, path.c_str());
    DWORD size = 0;
    auto data = key.GetString(name, &size);
    return data ? std::string(reinterpret_cast<const char*>(data.get())) : "(none)";
  }
  CGlobalOptions& Global() { return *globalObject_; }

  std::unique_ptr<COptions> options;
  std::unique_ptr<COptionsDlg> dlg;
  std::vector<ui::MessageBoxRequest> boxes;
  int boxAnswer = ui::IDOK;

 private:
  std::unique_ptr<CGlobalOptions> globalObject_;
  foundation::LockedShared<CGlobalOptions> global_;
  ui::MessageBoxHook previousBox_;
};

// Runs `act` on the modal dialog of type T that opens next (once it shows).
template <class T, class Act>
void WhenModalOpens(Act act) {
  QTimer::singleShot(0, [act] {
    auto* dialog = dynamic_cast<T*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    act(*dialog);
  });
}

}  // namespace app::test
