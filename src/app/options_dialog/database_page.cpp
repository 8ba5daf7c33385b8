/*
 * Moves the database settings between the page's controls and two stores: the shared global
 * options hold the catalog path, the options object holds the rest. The controls bound in the
 * constructor are left to the base class, while the path and the date rule are handled by hand, so
 * Load, Save and SetDefaults each pair the base call with code of their own. The date controls
 * pass through setDate_, dateRadio_ and givenDate_, which UpdateData copies to and from the window
 * by way of DoDataExchange.
 */
#include "app/options_dialog/exclusion_list_dlg.h"
#include "app/options_dialog/options_pages.h"
#include "foundation/util/format_helpers.h"
#include "frames/photo_server.h"
#include "platform/datetime.h"
#include "resources/strings.h"
#include "ui/common_dialogs.h"
#include "ui/controls/buttons.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/date_time.h"
#include "ui/controls/static.h"
#include "ui/data_exchange.h"
#include "ui/icons.h"
#include "ui/message_box.h"

namespace app {
namespace {

constexpr UINT kBrowseIcon = 306;

// The setting is bound as a list index, so the position here is what gets stored: 0 is one week, 6
// is one year. Reordering or inserting entries would change the meaning of saved settings.
const char* const kIntervals[] = {"1 週", "2 週", "1 個月", "2 個月", "3 個月", "6 個月", "1 年"};

ui::DialogTemplate DatabaseTemplate() {
  using namespace ui::tpl;
  return Template(COptionsNewDatabaseDlg::kPageId)
      .Child()
      .Row(Group("資料庫位置")
               .Row(Label("", COptionsNewDatabaseDlg::kPathId).Style(ui::SS_PATHELLIPSIS).Stretch(),
                    Push(COptionsNewDatabaseDlg::kBrowseId, "")))
      .Row(Check(COptionsNewDatabaseDlg::kBackupId, "顯示備份提醒"),
           Label("每", COptionsNewDatabaseDlg::kEveryLabelId),
           DropList(COptionsNewDatabaseDlg::kIntervalId).Chars(10), Stretch())
      .Row(Group("管理已排除資料夾")
               .Row(Push(COptionsNewDatabaseDlg::kExcludedId, "已排除資料夾..."), Stretch()))
      .Row(Check(COptionsNewDatabaseDlg::kImportExifId, "匯入 Exif 元資料"))
      .Row(Check(COptionsNewDatabaseDlg::kSetDateId, "設定資料庫日期"))
      .Row(Radio(COptionsNewDatabaseDlg::kExifDateId, "&Exif 日期").Group())
      .Row(Radio(COptionsNewDatabaseDlg::kModifiedDateId, "檔案修改日期(&F)"))
      .Row(Radio(COptionsNewDatabaseDlg::kGivenDateId, "指定日期(&S):"),
           DateTime(COptionsNewDatabaseDlg::kPickerId).Chars(24), Stretch())
      .Row(Stretch());
}

SYSTEMTIME Now() {
  SYSTEMTIME now{};
  platform::GetLocalTime(&now);
  return now;
}

}  // namespace

COptionsNewDatabaseDlg::COptionsNewDatabaseDlg(const OptionsPageContext& context)
    : COptionsDlgTemplate(DatabaseTemplate(), kTitleId, context.options),
      global_(context.globalOptions),
      browser_(context.browser) {
  const auto display = &COptions::GetDisplayOptions;
  Bind(kBackupId, Shown::kCheck, display, &CDisplayOptions::showBackupReminder, 1);
  Bind(kIntervalId, Shown::kListIndex, display, &CDisplayOptions::backupTimeInterval, 3);
  Bind(kImportExifId, Shown::kCheck, &COptions::GetFileListOptions,
       &CFileListOptions::importExifMetadata, 1);
}

// Built on the first call and shared by all instances; it chains to the base map so that the base
// class's handlers stay reachable.
const ui::MessageMap& COptionsNewDatabaseDlg::BaseMap() {
  static const auto map =
      ui::MessageMap::For<COptionsNewDatabaseDlg>(COptionsDlgTemplate::BaseMap())
          .Notify(kBrowseId, ui::BN_CLICKED, &COptionsNewDatabaseDlg::OnBrowse)
          .Notify(kBackupId, ui::BN_CLICKED, &COptionsNewDatabaseDlg::OnBackupClicked)
          .Notify(kSetDateId, ui::BN_CLICKED, &COptionsNewDatabaseDlg::OnSetDateClicked)
          .Notify(kExcludedId, ui::BN_CLICKED, &COptionsNewDatabaseDlg::OnExcludedFolders);
  return map;
}

bool COptionsNewDatabaseDlg::OnInitDialog() {
  COptionsDlgTemplate::OnInitDialog();
  if (auto* label = GetDlgItem<ui::Static>(kPathId)) label->SetEllipsis(ui::Static::Ellipsis::Path);
  if (auto* browse = GetDlgItem<ui::Button>(kBrowseId)) browse->SetIcon(ui::LoadIcon(kBrowseIcon));
  if (auto* picker = GetDlgItem<ui::DateTimeCtrl>(kPickerId))
    picker->SetFormat(foundation::GetLocaleDateTimePattern(true, true));
  // The base OnInitDialog has run Load by now, so the members hold the stored rule. They must
  // reach the controls before EnableControls, which reads the check boxes and not the members.
  UpdateData(false);
  EnableControls();
  return true;
}

void COptionsNewDatabaseDlg::DoDataExchange(ui::DataExchange& dx) {
  COptionsDlgTemplate::DoDataExchange(dx);
  dx.Check(kSetDateId, setDate_);
  // One id stands for the whole radio group: dateRadio_ is 0 for the Exif date, 1 for the modified
  // date and 2 for the given date, in template order.
  dx.Radio(kExifDateId, dateRadio_);
  dx.DateTime(kPickerId, givenDate_);
}

std::string COptionsNewDatabaseDlg::GetPathText() const {
  return GetDlgItemText(kPathId);
}

void COptionsNewDatabaseDlg::SetPathText(const std::string& path) {
  SetDlgItemText(kPathId, path);
}

void COptionsNewDatabaseDlg::Load() {
  // Filled only when empty, so that a repeated Load adds no duplicates, and before the base Load,
  // which needs the items in place to select one.
  if (auto* list = GetDlgItem<ui::ComboBox>(kIntervalId); list && list->GetCount() == 0)
    for (const char* text : kIntervals) list->AddString(text);
  // The inner scope ends the access as soon as the path is copied. Without global options the
  // label shows whatever loadedPath_ already holds.
  if (global_) {
    auto access = global_.Access();
    access->GetDBPath(loadedPath_);
  }
  SetPathText(loadedPath_);
  COptionsDlgTemplate::Load();
  const auto fileList = GetOptions()->GetFileListOptions();
  // dateMode packs check box and radio group into one number: 0 is off, 1 to 3 are the three
  // choices. A stored 3 gives setDate_ 1 and dateRadio_ 2; Save adds the 1 back.
  const int mode = Read(fileList, &CFileListOptions::dateMode);
  setDate_ = mode > 0 ? 1 : 0;
  dateRadio_ = mode > 0 ? mode - 1 : 0;
  const FILETIME stored = Read(fileList, &CFileListOptions::specificDate);
  // A date that was never stored, or that does not convert, starts the picker at the current time.
  if (!foundation::IsFileTimeSet(stored) || !platform::FileTimeToSystemTime(&stored, &givenDate_))
    givenDate_ = Now();
}

void COptionsNewDatabaseDlg::Save() {
  // Folder names differ by case on this system: a change of case alone names another folder.
  const std::string path = GetPathText();
  if (global_ && path != loadedPath_) {
    WriteWith(global_, [&](CGlobalOptions& global) { global.SetDBPath(path); });
    ui::MessageBox(this, 1054, 1055, ui::MB_ICONINFORMATION);
    // The server is given the path in use until now, so loadedPath_ may take the new one only
    // afterwards. From then on a second Save with the same path does nothing here.
    if (PhotoServer* server = PhotoServerSlot()) server->NotePhotoServerCatalogChange(loadedPath_);
    loadedPath_ = path;
  }
  // Set only when the import is being switched on, not off, and noted before the base class writes
  // the setting. Nothing in this class clears it again, so GetChangeFlags can still report it
  // after the save.
  if (Modified(kImportExifId) && Value(kImportExifId)) exifSwitchedOn_ = true;
  COptionsDlgTemplate::Save();
  const auto fileList = GetOptions()->GetFileListOptions();
  // The date rule is written every time without counting as a change: the given date of
  // the Exif and modified-date choices is the moment of saving.
  auto access = fileList.Access();
  if (setDate_) {
    access->dateMode = dateRadio_ + 1;
    SYSTEMTIME when = dateRadio_ == 2 ? givenDate_ : Now();
    FILETIME stamp{};
    // If the conversion fails, the previously stored date stays while the mode has already
    // changed.
    if (platform::SystemTimeToFileTime(&when, &stamp)) access->specificDate = stamp;
  } else {
    // Only the mode is cleared; the stored date survives and Load offers it in the picker again.
    access->dateMode = 0;
  }
}

// The path and the date rule change only in the label, the members and the controls here; they
// reach the stores when Save runs.
void COptionsNewDatabaseDlg::SetDefaults() {
  SetPathText(CGlobalOptions::DefaultCatalogPath());
  COptionsDlgTemplate::SetDefaults();
  setDate_ = 0;
  dateRadio_ = 0;
  if (auto* picker = GetDlgItem<ui::DateTimeCtrl>(kPickerId))
    picker->SetFormat(foundation::GetLocaleDateTimePattern(true, true));
  givenDate_ = Now();
  UpdateData(false);
  EnableControls();
}

DWORD COptionsNewDatabaseDlg::GetChangeFlags(DWORD& mask) {
  // Adds one bit to the caller's mask and returns the whole mask. The Exif bit replaces the
  // ordinary one: a mask of 0x8 becomes 0x108, or 0x80008 after the import was switched on.
  return mask |= exifSwitchedOn_ ? kExifSwitchedOnBit : kChangeBit;
}

// Only the label changes; Save later compares it with loadedPath_. Cancelling, or an empty choice,
// leaves the label as it was.
void COptionsNewDatabaseDlg::OnBrowse() {
  std::string chosen;
  if (ui::BrowseForFolder(this, resources::LoadString(1057), GetPathText(), chosen) &&
      !chosen.empty())
    SetPathText(chosen);
}

void COptionsNewDatabaseDlg::OnBackupClicked() {
  UpdateData(true);
  EnableControls();
}

void COptionsNewDatabaseDlg::OnSetDateClicked() {
  UpdateData(true);
  EnableControls();
}

void COptionsNewDatabaseDlg::EnableControls() {
  const bool backup = IsDlgButtonChecked(kBackupId) != 0;
  EnableDlgItem(kEveryLabelId, backup);
  EnableDlgItem(kIntervalId, backup);
  const bool setDate = IsDlgButtonChecked(kSetDateId) != 0;
  for (UINT id : {kExifDateId, kModifiedDateId, kGivenDateId, kPickerId})
    EnableDlgItem(id, setDate);
}

void COptionsNewDatabaseDlg::OnExcludedFolders() {
  COptionsExclusionListDlg dialog(nullptr, GetOptions(), browser_);
  dialog.DoModal();
  // The result of DoModal is ignored on purpose of the rule that the list dialog acts on the
  // catalog at once: even when closed by Escape it may have changed something.
  if (dialog.IsChanged()) MarkChanged();
}

}  // namespace app
