#pragma once
// CPresetControlsDialog: the presets bar at the top of a filter page: a sorted drop-down list
// of named settings, Save and Delete. Each item carries a SettingsBlob owned by the bar whose
// name is the item's text and whose data is the page's settings text with its NUL, exactly
// as the page writes it. The list lives in the registry under
// "Software\Zav Systems\ReziZiz\Presets\" + the page's preset key name, one REG_BINARY value
// per preset; it is loaded when the page is shown and written back when it is left.
//
// Writing back overwrites the stored values and then removes only the names no longer
// listed, so a store that refuses the key keeps the old list whole; the failure is told once.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/dialog.h"

namespace ui {
class ComboBox;
class Button;
}  // namespace ui

namespace editor {

class CTabFilterPage;
class SettingsBlob;

// How a page hands its built-in presets to the bar.
class IDefaultConfigListSet {
 public:
  virtual void AddPreset(const char* name, int size, const void* data) = 0;

 protected:
  ~IDefaultConfigListSet() = default;
};

// The name prompt of Save: its edit box takes at most kMaxNameBytes bytes of the name.
class CPresetNameDlg : public ui::Dialog {
 public:
  static constexpr UINT kTemplateId = 26011;
  static constexpr UINT kNameEdit = 26511;
  static constexpr int kMaxNameBytes = 499;

  explicit CPresetNameDlg(QWidget* parent = nullptr);
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  const std::string& GetName() const { return name; }

 private:
  void TakeName();
  // The credits window, when the typed name is its pass phrase.
  void ShowCreditsOnPassPhrase();
  std::string name;
};

class CPresetControlsDialog : public ui::Dialog, public IDefaultConfigListSet {
 public:
  static constexpr UINT kTemplateId = 26010;
  static constexpr UINT kList = 26507;
  static constexpr UINT kDeleteButton = 26508;
  static constexpr UINT kSaveButton = 26509;
  static constexpr UINT kSaveIcon = 26106;
  static constexpr UINT kDeleteIcon = 26107;
  static constexpr UINT kIdsKeyPrefix = 26649;
  static constexpr UINT kIdsLastUsed = 26666;

  CPresetControlsDialog();
  ~CPresetControlsDialog() override;

  static const ui::MessageMap& BaseMap();
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  // Enter and Escape do nothing: the bar lives inside the page.
  void OnOK() override {}
  void OnCancel() override {}

  void SetOwnerPage(CTabFilterPage* page) { ownerPage = page; }
  CTabFilterPage* GetOwnerPage() const { return ownerPage; }

  // The stored list of `keyName`: 1, or 0 when the key cannot be opened (the caller then
  // asks for the defaults).
  int LoadList(const std::string& keyName);
  // The list into the registry: 1, or 0 when no list was loaded or the key refused.
  int SaveList();
  // The page's built-in presets. 1.
  int LoadDefaults();
  // The page's current settings as the last-used preset, selected.
  void RecordLastUsed();
  // Clears the selection when the page's settings are no longer the chosen preset's.
  void CheckSelection();

  // ---- IDefaultConfigListSet
  void AddPreset(const char* name, int size, const void* data) override;

  // ---- commands
  void OnSelChange();
  void OnSave();
  void OnDelete();

  // ---- state the tests read
  ui::ComboBox* GetList() const { return list; }
  int GetCount() const;
  std::string GetText(int index) const;
  // The selected item's name; empty when none.
  std::string GetSelectedName() const;
  const SettingsBlob* GetBlob(int index) const;
  const std::optional<std::string>& GetKeyName() const { return keyName; }
  int IsSaveFailureReported() const { return saveFailureReported; }

 private:
  std::string KeyPath() const;
  // Adds `blob` under its name and answers the item's index.
  int AddItem(std::unique_ptr<SettingsBlob> blob);
  void RemoveItem(int index);
  void RemoveAll();
  // The list and Delete enabled or, with false, the list emptied and both disabled.
  void EnableList(bool enable);
  void ApplyItem(int index);

  // ---- fields, in this order
  CTabFilterPage* ownerPage = nullptr;
  std::optional<std::string> keyName;
  ui::ComboBox* list = nullptr;
  ui::Button* saveButton = nullptr;
  ui::Button* deleteButton = nullptr;
  std::vector<std::unique_ptr<SettingsBlob>> blobs;
  int saveFailureReported = 0;
};

}  // namespace editor
