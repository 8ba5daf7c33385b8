#include "editor/filters/preset_controls_dialog.h"

#include <algorithm>
#include <cstring>

#include "editor/document/settings_blob.h"
#include "editor/filters/credits_dlg.h"
#include "editor/filters/tab_filter_page.h"
#include "platform/registry.h"
#include "platform/text_case.h"
#include "platform/utf8.h"
#include "resources/strings.h"
#include "ui/controls/buttons.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/edit.h"
#include "ui/icons.h"
#include "ui/message_box.h"

namespace editor {

namespace {

constexpr UINT kIdsDeleteQuestion = 26600;
constexpr UINT kIdsDeleteCaption = 26601;
constexpr UINT kIdsReplaceQuestion = 26604;
constexpr UINT kIdsReplaceCaption = 26605;
constexpr UINT kIdsBlankName = 26606;
constexpr UINT kIdsSaveFailed = 26990;
constexpr UINT kIdsPresetsCaption = 26664;
constexpr UINT kPresetsGroup = 26425;

// A registry value name read back holds at most this many bytes.
constexpr DWORD kMaxValueNameBytes = 500;

ui::DialogTemplate BarTemplate() {
  using namespace ui::tpl;
  return Template(CPresetControlsDialog::kTemplateId)
      .Child()
      .Row(Group("預設值", kPresetsGroup)
               .Row(DropList(CPresetControlsDialog::kList).Style(ui::CBS_SORT).Stretch(),
                    Push(CPresetControlsDialog::kSaveButton, "&Save"),
                    Push(CPresetControlsDialog::kDeleteButton, "&Delete")));
}

ui::DialogTemplate NameTemplate() {
  using namespace ui::tpl;
  return Template(CPresetNameDlg::kTemplateId, "新增預設值")
      .Row(Label("輸入預設值名稱:"))
      .Row(Edit(CPresetNameDlg::kNameEdit).Chars(40).Stretch())
      .Buttons({ui::IDOK, ui::IDCANCEL});
}

}  // namespace

// ---- the name prompt ----------------------------------------------------------------------------

CPresetNameDlg::CPresetNameDlg(QWidget* parent) : ui::Dialog(NameTemplate(), parent) {}

bool CPresetNameDlg::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  if (auto* edit = GetDlgItem<ui::Edit>(kNameEdit)) edit->LimitText(kMaxNameBytes);
  return true;
}

void CPresetNameDlg::TakeName() {
  // The name becomes a registry value name: bytes, never cut inside a character.
  const std::string text = GetDlgItemText(kNameEdit);
  name = std::string(platform::utf8::Cut(text, std::size_t(kMaxNameBytes)));
}

void CPresetNameDlg::OnOK() {
  TakeName();
  ShowCreditsOnPassPhrase();
  EndDialog(ui::IDOK);
}

void CPresetNameDlg::OnCancel() {
  TakeName();
  ShowCreditsOnPassPhrase();
  EndDialog(ui::IDCANCEL);
}

void CPresetNameDlg::ShowCreditsOnPassPhrase() {
  if (name != kCreditsPassPhrase) return;
  CCredits credits(this);
  credits.DoModal();
}

// ---- the bar --------------------------------------------------------------------------------

CPresetControlsDialog::CPresetControlsDialog() : ui::Dialog(BarTemplate(), nullptr) {}

CPresetControlsDialog::~CPresetControlsDialog() = default;

const ui::MessageMap& CPresetControlsDialog::BaseMap() {
  using D = CPresetControlsDialog;
  static const auto map = ui::MessageMap::For<D>(ui::Dialog::BaseMap())
                              .Notify(kList, ui::CBN_SELCHANGE, &D::OnSelChange)
                              .Command(kSaveButton, &D::OnSave)
                              .Command(kDeleteButton, &D::OnDelete);
  return map;
}

const ui::MessageMap& CPresetControlsDialog::GetMessageMap() const {
  return BaseMap();
}

bool CPresetControlsDialog::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  list = GetDlgItem<ui::ComboBox>(kList);
  saveButton = GetDlgItem<ui::Button>(kSaveButton);
  deleteButton = GetDlgItem<ui::Button>(kDeleteButton);
  // The buttons show their icons in place of their texts.
  for (auto [button, icon] :
       {std::pair{saveButton, kSaveIcon}, std::pair{deleteButton, kDeleteIcon}}) {
    if (!button) continue;
    const QIcon image = ui::LoadIcon(icon);
    if (image.isNull()) continue;
    button->SetIcon(image);
    button->setText({});
    button->setIconSize(QSize(16, 16));
  }
  return true;
}

std::string CPresetControlsDialog::KeyPath() const {
  return resources::LoadString(kIdsKeyPrefix) + keyName.value_or(std::string());
}

int CPresetControlsDialog::GetCount() const {
  return list ? list->GetCount() : 0;
}

std::string CPresetControlsDialog::GetText(int index) const {
  return list ? list->GetLBText(index) : std::string();
}

std::string CPresetControlsDialog::GetSelectedName() const {
  if (!list || list->GetCurSel() < 0) return {};
  return list->GetLBText(list->GetCurSel());
}

const SettingsBlob* CPresetControlsDialog::GetBlob(int index) const {
  if (!list || index < 0 || index >= list->GetCount()) return nullptr;
  return reinterpret_cast<const SettingsBlob*>(list->GetItemData(index));
}

int CPresetControlsDialog::AddItem(std::unique_ptr<SettingsBlob> blob) {
  if (!list) return -1;
  const char* name = blob->GetName();
  const int index = list->AddString(name ? name : "");
  if (index < 0) return -1;
  list->SetItemData(index, reinterpret_cast<std::uintptr_t>(blob.get()));
  blobs.push_back(std::move(blob));
  return index;
}

void CPresetControlsDialog::RemoveItem(int index) {
  const SettingsBlob* blob = GetBlob(index);
  list->DeleteString(index);
  std::erase_if(blobs, [blob](const std::unique_ptr<SettingsBlob>& b) { return b.get() == blob; });
}

void CPresetControlsDialog::RemoveAll() {
  if (list) list->ResetContent();
  blobs.clear();
}

void CPresetControlsDialog::EnableList(bool enable) {
  if (!enable) RemoveAll();
  if (list) list->setEnabled(enable);
  if (deleteButton) deleteButton->setEnabled(enable);
}

int CPresetControlsDialog::LoadList(const std::string& name) {
  RemoveAll();
  keyName = name;
  HKEY key = nullptr;
  if (platform::RegOpenKeyEx(platform::HKEY_CURRENT_USER, KeyPath().c_str(),
                             platform::KEY_QUERY_VALUE, &key) != 0)
    return 0;
  for (DWORD i = 0;; ++i) {
    char valueName[kMaxValueNameBytes] = {};
    DWORD nameSize = sizeof(valueName);
    DWORD type = 0, dataSize = 0;
    // The size first, then the bytes: the store says how many there are. A name too long for
    // a preset's is skipped.
    const DWORD rc =
        platform::RegEnumValue(key, i, valueName, &nameSize, &type, nullptr, &dataSize);
    if (rc == ERROR_MORE_DATA) continue;
    if (rc != 0) break;
    std::vector<BYTE> data(dataSize);
    nameSize = sizeof(valueName);
    DWORD readSize = dataSize;
    if (platform::RegEnumValue(key, i, valueName, &nameSize, &type, data.data(), &readSize) != 0)
      break;
    auto blob = std::make_unique<SettingsBlob>();
    blob->SetName(valueName);
    blob->SetData(int(std::min(readSize, dataSize)), data.data());
    AddItem(std::move(blob));
  }
  platform::RegCloseKey(key);
  if (GetCount() > 0) {
    EnableList(true);
    list->SetCurSel(0);
  } else {
    EnableList(false);
  }
  return 1;
}

int CPresetControlsDialog::SaveList() {
  if (!keyName) return 0;
  HKEY key = nullptr;
  if (platform::RegCreateKeyEx(platform::HKEY_CURRENT_USER, KeyPath().c_str(),
                               platform::REG_OPTION_NON_VOLATILE,
                               platform::KEY_WRITE | platform::KEY_QUERY_VALUE, &key) != 0) {
    // What is stored stays as it was; say so once, not at every page change.
    if (!saveFailureReported) {
      saveFailureReported = 1;
      ui::MessageBox(this, kIdsSaveFailed, kIdsPresetsCaption, ui::MB_OK | ui::MB_ICONWARNING);
    }
    return 0;
  }
  // The new values first; then only the names no longer listed go.
  std::vector<std::string> kept;
  int failed = 0;
  for (const std::unique_ptr<SettingsBlob>& blob : blobs) {
    int size = 0;
    const char* data = blob->GetData(&size);
    if (!data || !blob->GetName()) continue;
    if (platform::RegSetValueEx(key, blob->GetName(), platform::REG_BINARY,
                                reinterpret_cast<const BYTE*>(data), DWORD(size)) != 0)
      failed = 1;
    kept.push_back(platform::FoldCase(blob->GetName()));
  }
  std::vector<std::string> stale;
  for (DWORD i = 0;; ++i) {
    char valueName[kMaxValueNameBytes] = {};
    DWORD nameSize = sizeof(valueName);
    const DWORD rc =
        platform::RegEnumValue(key, i, valueName, &nameSize, nullptr, nullptr, nullptr);
    if (rc == ERROR_MORE_DATA) continue;
    if (rc != 0) break;
    if (std::find(kept.begin(), kept.end(), platform::FoldCase(valueName)) == kept.end())
      stale.emplace_back(valueName);
  }
  for (const std::string& name : stale) platform::RegDeleteValue(key, name.c_str());
  platform::RegCloseKey(key);
  if (failed && !saveFailureReported) {
    saveFailureReported = 1;
    ui::MessageBox(this, kIdsSaveFailed, kIdsPresetsCaption, ui::MB_OK | ui::MB_ICONWARNING);
  }
  return failed ? 0 : 1;
}

int CPresetControlsDialog::LoadDefaults() {
  if (ownerPage) ownerPage->GetDefaultPresets(this);
  if (GetCount() > 0)
    list->SetCurSel(0);
  else
    EnableList(false);
  return 1;
}

void CPresetControlsDialog::AddPreset(const char* name, int size, const void* data) {
  EnableList(true);
  auto blob = std::make_unique<SettingsBlob>();
  blob->SetName(name);
  blob->SetData(size, data);
  AddItem(std::move(blob));
}

void CPresetControlsDialog::RecordLastUsed() {
  if (!list || !ownerPage) return;
  const std::string lastUsed = resources::LoadString(kIdsLastUsed);
  auto blob = std::make_unique<SettingsBlob>();
  blob->SetName(lastUsed.c_str());
  ownerPage->WriteSettings(blob.get());
  EnableList(GetCount() > 0);
  for (int i = GetCount() - 1; i >= 0; --i)
    if (list->GetLBText(i) == lastUsed) RemoveItem(i);
  const int index = AddItem(std::move(blob));
  list->SetCurSel(index);
}

void CPresetControlsDialog::CheckSelection() {
  if (!list || !ownerPage) return;
  const SettingsBlob* chosen = GetBlob(list->GetCurSel());
  if (!chosen) return;
  SettingsBlob current;
  ownerPage->WriteSettings(&current);
  if (!current.Equals(*chosen)) list->SetCurSel(-1);
}

void CPresetControlsDialog::ApplyItem(int index) {
  const SettingsBlob* chosen = GetBlob(index);
  if (!chosen || !ownerPage) return;
  // The page may change the list meanwhile (its settings reach the editor): read a copy.
  SettingsBlob copy;
  copy.Assign(*chosen);
  ownerPage->ReadSettings(&copy);
  if (list && index < list->GetCount()) list->SetCurSel(index);
}

void CPresetControlsDialog::OnSelChange() {
  if (list) ApplyItem(list->GetCurSel());
}

void CPresetControlsDialog::OnSave() {
  if (!list || !ownerPage) return;
  CPresetNameDlg prompt(this);
  if (prompt.DoModal() != ui::IDOK) return;
  const std::string name = prompt.GetName();
  if (name.empty()) {
    ui::MessageBox(this, kIdsBlankName, kIdsPresetsCaption, ui::MB_OK | ui::MB_ICONWARNING);
    return;
  }
  // The store does not tell "Foo" from "foo": neither may the list.
  for (int i = GetCount() - 1; i >= 0; --i) {
    const SettingsBlob* blob = GetBlob(i);
    if (!blob || !blob->GetName() || !platform::EqualsNoCase(blob->GetName(), name)) continue;
    if (ui::MessageBox(this, kIdsReplaceQuestion, kIdsReplaceCaption,
                       ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
      return;
    RemoveItem(i);
  }
  auto blob = std::make_unique<SettingsBlob>();
  blob->SetName(name.c_str());
  ownerPage->WriteSettings(blob.get());
  const int index = AddItem(std::move(blob));
  list->SetCurSel(index);
  EnableList(true);
}

void CPresetControlsDialog::OnDelete() {
  if (!list) return;
  const int index = list->GetCurSel();
  const SettingsBlob* blob = GetBlob(index);
  if (!blob) return;
  std::string text = resources::LoadString(kIdsDeleteQuestion);
  if (const std::size_t at = text.find("%s"); at != std::string::npos)
    text.replace(at, 2, blob->GetName() ? blob->GetName() : "");
  if (ui::MessageBox(this, text, resources::LoadString(kIdsDeleteCaption),
                     ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
    return;
  RemoveItem(index);
  if (GetCount() > 0) {
    list->SetCurSel(0);
    ApplyItem(0);
  } else {
    EnableList(false);
  }
}

}  // namespace editor
