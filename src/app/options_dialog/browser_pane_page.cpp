/*
 * Lets the user choose where a new browser starts, how the tray icon behaves, the pane scheme and
 * two path settings. The bound controls are loaded and saved by the base class, while the start
 * rule and the start folder are carried by hand in members paired with the values last loaded.
 * Load fills those pairs, OnBrowse and SetDefaults change the working folder through SetFolder,
 * and Save compares the two sides before it writes. The tray icon box governs the two boxes under
 * it, so EnableTrayBoxes must run after each change to its value.
 */
#include "app/options_dialog/options_pages.h"
#include "foundation/controls/icon_controls.h"
#include "foundation/util/shell_helpers.h"
#include "foundation/util/ui_helpers.h"
#include "resources/icons.h"
#include "resources/strings.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/static.h"
#include "ui/data_exchange.h"
#include "ui/icons.h"

namespace app {
namespace {

constexpr UINT kBrowseIconId = 306;
constexpr UINT kBrowseTitleId = 1015;

ui::DialogTemplate BrowserPaneTemplate() {
  using namespace ui::tpl;
  using D = COptionsNewBrowserDlg;
  return Template(126)
      .Child()
      .Row(Group("啟始資料夾")
               .Row(Radio(D::kLastFolderId, "上一次使用的資料夾").Group())
               .Row(Radio(D::kGivenFolderId, "指定的資料夾:"),
                    Label("", D::kFolderLabelId).Style(ui::SS_PATHELLIPSIS).Stretch(),
                    Push(D::kBrowseId, "")))
      .Row(Check(D::kTrayIconId, "在任務列提示區顯示圖示(&B)"))
      .Row(Label("").Chars(2), Check(D::kRunInTrayId, "結束後繼續在螢幕右下角的任務提示列執行(&N)"))
      .Row(Label("").Chars(2), Check(D::kRunAtLogonId, "系統啟動時就啟動 Picora"))
      .Row(Group("瀏覽窗格顯示方案(&D)").Row(DropList(D::kSchemeId).Chars(16), Stretch()))
      .Row(Check(D::kClearHistoryId, "結束時清除路徑記錄(&C)"))
      .Row(Check(D::kFullPathId, "在標題列顯示完整路徑(&F)"))
      .Row(Stretch());
}

}  // namespace

COptionsNewBrowserDlg::COptionsNewBrowserDlg(const OptionsPageContext& context)
    : COptionsDlgTemplate(BrowserPaneTemplate(), 1014, context.options) {
  using G = CBrowserOptions;
  using Global = CGlobalOptions;
  const auto browser = &COptions::GetBrowserOptions;
  SetChangeBits(kChangeBits);
  Bind(kClearHistoryId, Shown::kCheck, browser, &G::clearHistoryOnExit, 0);
  Bind(kRunInTrayId, Shown::kCheck, context.globalOptions, &Global::runInTray, 0);
  Bind(kFullPathId, Shown::kCheck, browser, &G::showFullPathInTitle, 0);
  Bind(kSchemeId, Shown::kListIndex, &COptions::GetThumbnailOptions,
       &CThumbnailOptions::colorScheme, 0);
  Bind(kTrayIconId, Shown::kCheck, context.globalOptions, &Global::showTrayIcon, 0);
  Bind(kRunAtLogonId, Shown::kCheck, context.globalOptions, &Global::runAtLogon, 0);
  // Makes the template's plain push button come up as a CIconButton; the typed lookup in
  // OnInitDialog relies on that class.
  SetControlClass(kBrowseId, [](QWidget* parent, const ui::ControlTemplate&) {
    return new foundation::CIconButton(parent);
  });
  // Registers the icon only when the id is still free, so opening the page again does not register
  // it twice.
  if (!resources::FindIcon(kBrowseIconId))
    resources::RegisterIcon(kBrowseIconId, {"folder-open", "…", 0x0040A0E0});
}

// Each pointer has its own allocation, since loaded_ is a copy made by CopyPidl, so both are
// freed. A pointer obtained from GetCurrentFolder is dead after this, and also after SetFolder or
// Load.
COptionsNewBrowserDlg::~COptionsNewBrowserDlg() {
  foundation::ShellFree(current_);
  foundation::ShellFree(loaded_);
}

const ui::MessageMap& COptionsNewBrowserDlg::BaseMap() {
  using D = COptionsNewBrowserDlg;
  // Built once, on the first call, and chained to the base map so that the inherited handlers stay
  // reachable.
  static const auto map = ui::MessageMap::For<D>(COptionsDlgTemplate::BaseMap())
                              .Notify(kBrowseId, ui::BN_CLICKED, &D::OnBrowse)
                              .Notify(kTrayIconId, ui::BN_CLICKED, &D::OnTrayIcon);
  return map;
}

bool COptionsNewBrowserDlg::OnInitDialog() {
  COptionsDlgTemplate::OnInitDialog();
  if (auto* browse = GetDlgItem<foundation::CIconButton>(kBrowseId))
    browse->SetThemedIcon(ui::LoadIcon(kBrowseIconId));
  return true;
}

void COptionsNewBrowserDlg::DoDataExchange(ui::DataExchange& dx) {
  COptionsDlgTemplate::DoDataExchange(dx);
  // Radio 3201 ("the last folder used") is index 0 of its group.
  int radio = startInLastDir_ ? 0 : 1;
  dx.Radio(kLastFolderId, radio);
  // Index 0 is the last folder and gives 1; the given folder has index 1 and gives 0.
  if (dx.IsSaving()) startInLastDir_ = radio == 0 ? 1 : 0;
}

void COptionsNewBrowserDlg::Load() {
  auto* schemes = GetDlgItem<ui::ComboBox>(kSchemeId);
  // The texts go in before the base Load because the scheme is bound as a list index, which needs
  // items to point at. The count check keeps a second Load from adding them again.
  if (schemes && schemes->GetCount() == 0)
    for (const char* text : {"較亮", "中等", "較暗"}) schemes->AddString(text);
  COptionsDlgTemplate::Load();
  {
    auto browser = GetOptions()->GetBrowserOptions().Access();
    // Any stored number but 0 becomes 1 on both sides. A stored 5 loads as 1 and 1, so an
    // untouched radio shows no difference in Save.
    startInLastDir_ = loadedStartInLastDir_ = browser->startInLastDir ? 1 : 0;
    foundation::ShellFree(current_);
    foundation::ShellFree(loaded_);
    current_ = browser->GetDefaultFolder(nullptr);
    // A separate copy, so SetFolder can free current_ while the loaded folder stays available for
    // comparison.
    loaded_ = foundation::CopyPidl(current_);
  }
  EnableTrayBoxes();
  ShowFolder();
}

void COptionsNewBrowserDlg::EnableTrayBoxes() {
  // Reads the bound value, not the check box, so the value must be up to date before this is
  // called.
  EnableDlgItem(kRunInTrayId, Value(kTrayIconId) != 0);
  EnableDlgItem(kRunAtLogonId, Value(kTrayIconId) != 0);
}

void COptionsNewBrowserDlg::ShowFolder() {
  if (!current_) return;
  // A folder without a file system path has no text here and is shown by its shell display name
  // instead.
  std::optional<std::string> text = foundation::PidlToPath(current_);
  if (!text) text = foundation::GetShellDisplayName(nullptr, current_, foundation::SHGDN_NORMAL);
  // Neither: the label keeps what it shows.
  if (text) SetDlgItemText(kFolderLabelId, *text);
}

// Takes ownership of the list and frees the one it replaces. The caller must not free it
// afterwards, nor pass current_ itself.
void COptionsNewBrowserDlg::SetFolder(foundation::LPITEMIDLIST list) {
  foundation::ShellFree(current_);
  current_ = list;
  ShowFolder();
}

void COptionsNewBrowserDlg::OnBrowse() {
  // Browsing means a given folder, whether or not one is chosen.
  CheckRadioButton(kLastFolderId, kGivenFolderId, kGivenFolderId);
  foundation::LPITEMIDLIST chosen = nullptr;
  // The picker starts at current_. SetFolder runs only on success with a non-null result; after a
  // cancel the old folder stays, though the radio has already moved to the given folder.
  if (foundation::BrowseForFolderPidl(this, resources::LoadString(kBrowseTitleId), current_,
                                      &chosen, true) &&
      chosen)
    SetFolder(chosen);
}

void COptionsNewBrowserDlg::OnTrayIcon() {
  // Collects every control first, because the UpdateData(false) below rewrites them all from the
  // values and would otherwise undo edits not yet saved.
  UpdateData(true);
  if (!Value(kTrayIconId)) {
    // Without the icon there is nothing to keep running in, nor to start with.
    Value(kRunInTrayId) = 0;
    Value(kRunAtLogonId) = 0;
    UpdateData(false);
  }
  EnableTrayBoxes();
}

void COptionsNewBrowserDlg::Save() {
  COptionsDlgTemplate::Save();
  auto browser = GetOptions()->GetBrowserOptions();
  // Read from the radio itself, since OnBrowse moves the radio without touching the member.
  startInLastDir_ = IsDlgButtonChecked(kLastFolderId) ? 1 : 0;
  WriteIfChanged(browser, &CBrowserOptions::startInLastDir, startInLastDir_, loadedStartInLastDir_);
  // Compares the folders by content, as the two pointers always differ once a folder is loaded.
  if (current_ && !foundation::IsSamePidl(current_, loaded_))
    WriteWith(browser, [this](CBrowserOptions& b) { b.SetDefaultFolder(current_); });
}

void COptionsNewBrowserDlg::SetDefaults() {
  COptionsDlgTemplate::SetDefaults();
  startInLastDir_ = 0;
  CheckRadioButton(kLastFolderId, kGivenFolderId, kGivenFolderId);
  EnableTrayBoxes();
  foundation::LPITEMIDLIST pictures = nullptr;
  // On success SetFolder becomes the owner of the new list; on failure the current folder and its
  // label stay.
  if (foundation::GetMyPicturesPidl(&pictures)) SetFolder(pictures);
}

}  // namespace app
