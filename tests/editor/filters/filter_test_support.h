/*
 * Takes the editor's place so that a filter sheet can be driven alone and its requests read back
 * as text. The sheet calls the callback, which logs the request and, for presets, calls back into
 * the group it points to; the pages meanwhile count their activations and runs. Page settings pass
 * through a CommandDocument in both directions. The registry helpers use the sheet's own key for
 * the last used tab, so a test has to store a tab before it opens the sheet.
 */
#pragma once
// What the filter sheet tests share: an IFilterCB that records what the group asks of it and
// serves an image, its histogram and an owner window, doing what the editor does on
// SetFilterState and SavePresets; a test page that copies its source; a sheet of such pages.
#include <gtest/gtest.h>

#include <QWidget>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "editor/document/command_document.h"
#include "editor/document/settings_blob.h"
#include "editor/filters/tab_filter_sheet.h"
#include "editor/manager/filter_cb.h"
#include "imaging/dib.h"
#include "platform/registry.h"
#include "ui/controls/tab_ctrl.h"

namespace editor::test {

// Only some calls are logged; the others answer with a fixed or stored value and leave no trace,
// so a test that compares the whole log does not see them. The entry texts are matched exactly by
// the tests.
class RecordingFilterCB : public IFilterCB {
 public:
  int OnSettingsChanged(int force) override {
    log.push_back("settings changed " + std::to_string(force));
    return 1;
  }
  int Reserved1(int) override { return 1; }
  void Reserved2(int, int) override {}
  // The image is borrowed: the test sets it, keeps it alive and frees it.
  imaging::Dib* GetImage(int) override { return image; }
  int SelectTool(ToolGuid) override { return 0; }
  CEditViewTool* GetTool() override { return tool; }
  void ReleaseTool() override { log.push_back("release tool"); }
  // As the editor: the page's presets, or its defaults when none are stored.
  void SetFilterState(FilterInfo info, int loadPresets) override {
    log.push_back(std::string("state ") + info.name);
    lastInfo = info;
    // Defaults are loaded only when LoadPresets returns 0. Without a group, or with loadPresets 0,
    // neither is tried.
    if (group && loadPresets && !group->LoadPresets(group->GetPresetKeyName()))
      group->LoadDefaultPresets();
  }
  void SavePresets() override {
    log.push_back("save presets");
    if (group) group->SavePresets();
  }
  int Apply(int) override { return 0; }
  void RefreshView() override {}
  void SetAcceleratorId(int id) override { accelerator = id; }
  int GetAcceleratorId() override { return accelerator; }
  int Reserved13() override { return 0; }
  int GetHostKind() override { return 0; }
  imaging::DibHistogram* GetHistogram(const imaging::Dib*) override { return nullptr; }
  void SavePreviewBarState() override { log.push_back("save bar"); }
  void RestorePreviewBarState() override { log.push_back("restore bar"); }
  void SetOwner(void* o) override { owner = o; }
  void* GetOwner() override { return owner; }
  int OpenFilter(const char*, int) override { return 0; }
  void SetSinglePageMode(int, int) override {}
  IHostAppCB* GetHost() override { return nullptr; }
  FilterCatalogue* GetFilterCatalogue() override { return nullptr; }
  int GetExtendedEffects() override { return 0; }
  void SelectViewOrEditTab(int edit) override {
    log.push_back("view or edit " + std::to_string(edit));
  }
  int Reserved26() override { return 0; }

  int Count(const std::string& entry) const {
    int n = 0;
    // Whole entries are compared, so "settings changed" does not count "settings changed 0".
    for (const std::string& e : log) n += e == entry;
    return n;
  }

  std::vector<std::string> log;
  // Not owned. The test sets it before initialising the group; while it is null, presets are
  // neither loaded nor saved.
  IFilterBase* group = nullptr;
  imaging::Dib* image = nullptr;
  CEditViewTool* tool = nullptr;
  void* owner = nullptr;
  int accelerator = 0;
  FilterInfo lastInfo;
};

// A page that copies its source; its settings are one float and one int, with presets.
class CopyPage : public CTabFilterPage {
 public:
  explicit CopyPage(std::string pageTitle, std::vector<int> pageFormats = {40})
      : CTabFilterPage(ui::tpl::Template(0).Child().Row(ui::tpl::Stretch())),
        title(std::move(pageTitle)),
        formats(std::move(pageFormats)) {}
  int Initialize(FilterInfo* info, IFilterCB* h) override {
    CTabFilterPage::Initialize(info, h);
    if (info) {
      info->flags = 7;
      // Cuts a title that is too long for the field and still ends it with a NUL.
      std::snprintf(info->name, sizeof(info->name), "%s", title.c_str());
    }
    return 1;
  }
  // Ignores the rectangle and the scale, so the result has the source's full size whatever is
  // asked. The source must not be null, and the caller owns the result.
  int Process(const imaging::Dib* source, imaging::Dib** result, const RECT*, int, int,
              imaging::DibProgressProc, imaging::DibProgressContext, int* previewFlag) override {
    ++processed;
    lastPreviewFlag = previewFlag ? *previewFlag : -1;
    auto copy = std::make_unique<imaging::Dib>();
    copy->Copy(*source);
    *result = copy.release();
    return 1;
  }
  std::string GetDescription(int) override { return title; }
  void Serialize(std::string* text) override {
    CommandDocument document;
    document.Create("Copy");
    document.SetFloatParameter("Amount", amount);
    document.SetIntParameter("Count", count);
    document.Write(text);
  }
  int ReadSettings(SettingsBlob* blob) override {
    CommandDocument document;
    // Text that cannot be parsed is refused before either field is touched, so the page keeps its
    // settings.
    if (!ParseSettings(blob, &document)) return 0;
    document.GetFloatParameter("Amount", &amount);
    document.GetIntParameter("Count", &count);
    // Announced once, after both values are in place.
    SettingsChanged();
    return 1;
  }
  int SupportsFormat(int format) override {
    for (int f : formats)
      if (f == format) return 1;
    return 0;
  }
  // Replaces the base's work and only counts, so the tests can tell how often the sheet turned to
  // the page.
  void Activate() override { ++activations; }

  std::string title;
  std::vector<int> formats;
  double amount = 0.5;
  int count = 1;
  int processed = 0;
  // -2 means Process has not run yet, and -1 that it ran with a null flag pointer.
  int lastPreviewFlag = -2;
  int activations = 0;
};

// A group of four copy pages "A" to "D"; the last takes 48 as well.
class CopySheet : public CTabFilterSheet {
 public:
  // The name is also the registry value under which the last used tab is stored, so the tests pass
  // the same "CopyGroup" to the helpers below.
  explicit CopySheet(int format, const std::string& name = "CopyGroup") : CTabFilterSheet(name) {
    // The order here gives the tab indices: at 40, C is tab 2; at 48, D alone gets in and is tab
    // 0.
    for (CopyPage* page : {&a, &b, &c, &d}) AdmitPage(page, format);
  }
  CopyPage a{"A"}, b{"B"}, c{"C"}, d{"D", {40, 48}};
};

// The stored last-used tab of `group`; -1 when none.
inline int StoredLastTab(const std::string& group) {
  HKEY key = nullptr;
  if (platform::RegOpenKeyEx(platform::HKEY_CURRENT_USER, CTabFilterSheet::kLastUsedTabKey,
                             platform::KEY_QUERY_VALUE, &key) != 0)
    return -1;
  // size goes in as the room available in value, so it has to be set before the query.
  DWORD value = 0, size = sizeof(value);
  const DWORD rc = platform::RegQueryValueEx(key, group.c_str(), nullptr,
                                             reinterpret_cast<BYTE*>(&value), &size);
  platform::RegCloseKey(key);
  // A missing value gives -1 just as a missing key does.
  return rc == 0 ? int(value) : -1;
}

inline void StoreLastTab(const std::string& group, DWORD value) {
  HKEY key = nullptr;
  // Creates the key when the fixture has just deleted it. ASSERT needs a void function, which is
  // why no status is returned.
  ASSERT_EQ(platform::RegCreateKeyEx(platform::HKEY_CURRENT_USER, CTabFilterSheet::kLastUsedTabKey,
                                     0, platform::KEY_SET_VALUE, &key),
            0u);
  platform::RegSetValueEx(key, group.c_str(), platform::REG_DWORD,
                          reinterpret_cast<const BYTE*>(&value), sizeof(value));
  platform::RegCloseKey(key);
}

}  // namespace editor::test
