#pragma once
// The editor assembled as the viewer places it in edit mode, in one top-level test window:
// the edit panel (filter host and main menus), the preview bar and the view tabs, driven by a
// real edit manager whose host records what it is asked and routes the tab and zoom requests
// to the tabs and the bar as the viewer does. The registry keys of the test groups start
// empty in every test.
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/panels/edit_panel_dlg.h"
#include "editor/views/edit_preview_bar.h"
#include "editor/views/view_tab_manager.h"
#include "foundation/registry/reg_key.h"
#include "manager/edit_mgr_fixture.h"
#include "resources/strings.h"

namespace editor::test {

// The viewer's side: its history of described steps, its tabs and its preview bar.
class AssembledHost : public EditHost {
 public:
  using EditHost::EditHost;
  void CommitImage(std::unique_ptr<imaging::Dib> dib, int ignored, const std::string& description,
                   int keepEditing) override {
    EditHost::CommitImage(std::move(dib), ignored, description, keepEditing);
    undoSteps.push_back(description);
    redoSteps.clear();
  }
  void Undo() override {
    log->push_back("undo");
    if (undoSteps.empty()) return;
    redoSteps.push_back(undoSteps.back());
    undoSteps.pop_back();
  }
  void Redo() override {
    log->push_back("redo");
    if (redoSteps.empty()) return;
    undoSteps.push_back(redoSteps.back());
    redoSteps.pop_back();
  }
  int GetUndoCount() override { return int(undoSteps.size()); }
  bool CanRedo() override { return !redoSteps.empty(); }
  std::string GetUndoDescription() override { return undoSteps.empty() ? "" : undoSteps.back(); }
  std::string GetRedoDescription() override { return redoSteps.empty() ? "" : redoSteps.back(); }
  void SelectViewTab() override {
    log->push_back("view tab");
    if (tabs) tabs->SelectTab(CViewTabManager::kCurrentTab, 0);
  }
  void SelectEditTab() override {
    log->push_back("edit tab");
    if (tabs) tabs->SelectTab(CViewTabManager::kPreviewTab, 0);
  }
  void ShowEditBar(int show) override {
    EditHost::ShowEditBar(show);
    if (bar) bar->setVisible(show != 0);
  }
  void FitImage() override { log->push_back("fit image"); }
  int GetZoomLevel() override { return bar ? bar->GetZoomLevel() : 999999; }
  int SetZoomLevel(int level) override {
    log->push_back("zoom " + std::to_string(level));
    return bar ? bar->SetZoomLevel(level) : 0;
  }

  std::vector<std::string> undoSteps, redoSteps;
  CViewTabManager* tabs = nullptr;
  CEditPreviewBar* bar = nullptr;
};

// The bar as the viewer's, recording the messages it is sent (the navigator's among them).
class RecordingPreviewBar : public CEditPreviewBar {
 public:
  using CEditPreviewBar::CEditPreviewBar;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    messages.push_back(msg);
    return CEditPreviewBar::WindowProc(msg, wParam, lParam);
  }
  int Count(UINT msg) const { return int(std::count(messages.begin(), messages.end(), msg)); }
  std::vector<UINT> messages;
};

class AssembledEditorTest : public ::testing::Test {
 protected:
  static constexpr int kPanelWidth = 300, kBarWidth = 240, kTabsWidth = 480, kHeight = 640;

  AssembledEditorTest() : host(&log) {
    previousHook = ui::SetMessageBoxHook([](const ui::MessageBoxRequest&) { return 1; });
    top.resize(kPanelWidth + kBarWidth + kTabsWidth, kHeight);
    panel = new CEditPanelDlg(&top);
    panel->Create(&top);
    panel->setGeometry(0, 0, kPanelWidth, kHeight);
    panel->show();
    bar = new RecordingPreviewBar(&top);
    bar->setGeometry(kPanelWidth, 0, kBarWidth, kHeight);
    bar->hide();
    tabs = new CViewTabManager(&top);
    tabs->CreateChildren();
    tabs->setGeometry(kPanelWidth + kBarWidth, 0, kTabsWidth, kHeight);
    host.tabs = tabs;
    host.bar = bar;
    top.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&top));
  }
  ~AssembledEditorTest() override {
    manager.reset();
    for (const std::string& name : groupKeys)
      foundation::DeleteRegistryTree(platform::HKEY_CURRENT_USER, name.c_str());
    ui::SetMessageBoxHook(previousHook);
  }

  // Attaches a manager of host kind `kind` (the viewer attaches as 0).
  void Attach(int kind = 0) {
    manager.reset(new CEditMgr);
    manager->Attach(tabs->GetPreviewPane(), panel, bar, &host, kind);
    bar->SetManager(manager.get());
  }

  // Installs a group offering the preview bar and Apply under one of the table's names, its
  // registry key gone.
  template <class G = BrightnessGroup>
  void Install(const std::string& name, G** made) {
    const std::string key = resources::LoadString(CFilterDlg::kIdsStateKey) + name;
    foundation::DeleteRegistryTree(platform::HKEY_CURRENT_USER, key.c_str());
    groupKeys.push_back(key);
    const bool installed = FilterGroupTable::Current().Install(
        name, [this, name, made](int, IFilterCB*) -> std::unique_ptr<IFilterBase> {
          auto group = std::make_unique<G>(name, &log);
          group->initFlags = kFilterFlagPreviewBar | kFilterFlagApplyButton;
          if (made) *made = group.get();
          return group;
        });
    EXPECT_TRUE(installed) << name;
  }

  // An ImageMagick gradient as the image edited, in the manager, the tabs and the bar.
  imaging::Dib* LoadImage(int width, int height) {
    const QImage picture = MakePicture(
        "-size " + std::to_string(width) + "x" + std::to_string(height) + " gradient:red-blue",
        "photo.png");
    images.push_back(Dib24(picture));
    imaging::Dib* image = images.back().get();
    if (manager) manager->SetImage(image);
    tabs->SetSavedImage(image);
    tabs->SetCurrentImage(image);
    return image;
  }

  // The registry value of the group's key; `fallback` when it cannot be read.
  DWORD Stored(const std::string& group, const char* value, DWORD fallback = 0xFFFFFFFF) {
    foundation::RegKey key;
    const std::string path = resources::LoadString(CFilterDlg::kIdsStateKey) + group;
    if (key.OpenRead(platform::HKEY_CURRENT_USER, path.c_str()) != 0) return fallback;
    return key.GetDWORD(value, fallback);
  }

  CFilterDlg& Filter() { return panel->FilterDlg(); }
  int Count(const std::string& entry) const {
    return int(std::count(log.begin(), log.end(), entry));
  }

  static void Settle() { QTest::qWait(40); }
  static bool WaitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, 30000); }

  platform::OwnedProcessState state;
  Log log;
  // The images outlive the windows that show them.
  std::vector<std::unique_ptr<imaging::Dib>> images;
  AssembledHost host;
  QWidget top;
  CEditPanelDlg* panel = nullptr;
  RecordingPreviewBar* bar = nullptr;
  CViewTabManager* tabs = nullptr;
  std::unique_ptr<CEditMgr, CEditMgr::Deleter> manager;
  std::vector<std::string> groupKeys;
  ui::MessageBoxHook previousHook;
};

}  // namespace editor::test
