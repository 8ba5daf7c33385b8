// The conversion's search for older catalogs, its source and options pages and its summary.
#include "maintenance/tools/convert_catalog_pages.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "foundation/registry/reg_key.h"
#include "maintenance/tools/browse_for_path.h"
#include "maintenance/tools/convert_catalog_worker.h"
#include "platform/registry.h"
#include "resources/strings.h"
#include "ui/message_box.h"

namespace maintenance {

namespace {

constexpr UINT kStringNotValid = 6051, kStringChooseCatalog = 6119;
// Indexed by the kind of the old catalog; the 0 in front stands for no known kind, for which the
// summary loads no string.
constexpr UINT kStringProducts[4] = {0, 6120, 6121, 6206};
constexpr UINT kStringCatalogLine = 6126, kStringMadeByLine = 6127, kStringRebuildLine = 6278,
               kStringOptimizeLine = 6276, kStringYes = 6141, kStringNo = 6142;
constexpr unsigned kRowPrepare = 6143, kRowConvert = 6144, kRowImport = 6145, kRowRemove = 6146,
                   kRowRebuild = 6200, kRowOptimize = 6114, kRowAlbums = 6153;
constexpr const char* kStoreFile = "ImageDB.ddf";
// A folder counts as a catalog of the newest old kind only when it holds this file.
constexpr const char* kMarkerFile = "Config.dbf";
constexpr DWORD kSourceTopics[] = {6278, 4212, 6272, 4212, 6283, 4212,
                                   6223, 4211, 6078, 4211, 0,    0};
constexpr DWORD kOptionsTopics[] = {6357, 4221, 6249, 4222, 0, 0};

// Only the first "%1" is replaced; a text without one is returned as it is.
std::string WithOne(UINT id, const std::string& value) {
  std::string text = resources::LoadString(id);
  const std::size_t at = text.find("%1");
  if (at != std::string::npos) text.replace(at, 2, value);
  return text;
}

// Files and folders both count, links are followed, and an empty path or one that cannot be
// reached counts as missing.
bool Exists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// A text value below HKEY_CURRENT_USER; empty when the key or the value is missing.
std::string RegistryText(const char* keyName, const char* value) {
  foundation::RegKey key;
  key.Open(platform::HKEY_CURRENT_USER, keyName);
  DWORD size = 0;
  const auto stored = key.GetString(value, &size);
  if (!stored || size == 0) return {};
  // The stored size may count the closing null, so the text is built from the whole size and then
  // cut at its first null.
  std::string text(reinterpret_cast<const char*>(stored.get()), size);
  text.resize(std::strlen(text.c_str()));
  return text;
}

std::string WinePrefix() {
  // Only an absolute path is accepted: an empty or relative WINEPREFIX falls back to ".wine" in
  // the home folder, and without an absolute HOME the result is empty.
  if (const char* prefix = std::getenv("WINEPREFIX"); prefix && *prefix == '/') return prefix;
  const char* home = std::getenv("HOME");
  return home && *home == '/' ? std::string(home) + "/.wine" : std::string();
}

using namespace ui::tpl;

ui::DialogTemplate SourceTemplate() {
  using P = CConvertSourcePage;
  return Template(P::kTemplateId)
      .Row(Label("選擇建立資料庫的程式版本:"))
      .Row(Radio(P::kStoreRadio, "Picora 3.1 或 4.x(&3)").Group())
      .Row(Radio(P::kExtendedRadio, "Picora 5.x 或資料庫工具 1.x(&5)"))
      .Row(Radio(P::kFolderRadio, "Picora 6.x(&6)"))
      .Row(Label("資料庫的位置(&L):"))
      .Row(Edit(P::kPathEdit).Stretch(), Push(P::kBrowse, "瀏覽(&B)..."))
      .Row(Stretch())
      .Row(Label("轉換之前，請關閉所有可能使用該資料庫的程式。"));
}

ui::DialogTemplate OptionsTemplate() {
  using P = CConvertOptionsPage;
  return Template(P::kTemplateId)
      .Row(Check(P::kRebuildCheck, "重建本機圖像的縮圖和 EXIF 資料(&R)"))
      .Row(Check(P::kOptimizeCheck, "轉換後最佳化資料庫檔案(&O)"))
      .Row(Stretch())
      .Row(Label("這可能要花一些時間。"));
}

}  // namespace

// ---------------------------------------------------------------- the search

std::vector<std::string> WineAppDataFolders() {
  std::vector<std::string> out;
  const std::string prefix = WinePrefix();
  if (prefix.empty()) return out;
  std::error_code ec;
  const std::filesystem::path users = std::filesystem::path(prefix) / "drive_c" / "users";
  // With the error code, a missing or unreadable "users" folder gives an empty loop instead of an
  // exception.
  for (const auto& user : std::filesystem::directory_iterator(users, ec)) {
    // An entry that cannot be examined is passed over like one that is not a folder, and the
    // search goes on with the next user.
    std::error_code ignored;
    if (!user.is_directory(ignored)) continue;
    // The older systems' name of the folder, and the newer one.
    for (const char* below : {"Application Data", "AppData/Roaming"}) {
      // One user can add both folders, the older name first. FindOldCatalog takes the first match,
      // so this order decides between two catalogs of the same user.
      const std::filesystem::path folder = user.path() / below;
      if (std::filesystem::is_directory(folder, ignored)) out.push_back(folder.string());
    }
  }
  return out;
}

bool FindOldCatalog(MaintenanceWizardData& data) {
  // The search can run again when the user returns to the welcome page; clearing keeps the results
  // of an earlier run from standing beside the new ones.
  for (std::string& path : data.oldPaths) path.clear();
  const std::vector<std::string> appData = WineAppDataFolders();

  // Version 6.x: a catalog folder.
  if (const std::string named = RegistryText("Software\\Zav Systems\\Picora\\60", "DBPath");
      Exists(WithSlash(named) + kMarkerFile)) {
    data.oldPaths[kOldCatalogFolder] = named;
  } else {
    // The default places are tried only when the registry names no usable catalog, and the first
    // one that holds the marker file wins.
    for (const std::string& folder : appData) {
      const std::string catalog = folder + "/Zav Systems/Catalogs/Default";
      if (Exists(catalog + "/" + kMarkerFile)) {
        data.oldPaths[kOldCatalogFolder] = catalog;
        break;
      }
    }
  }

  // Version 5.x.
  std::string five = RegistryText("Software\\Zav Systems\\Picora\\50", "ImageDB");
  // Each source is asked only when the one before it named nothing that exists: the program's own
  // key, then the second key, then the default place below each application data folder.
  if (!Exists(five)) five = RegistryText("Software\\Zav Systems\\IDBSvr", "ImageDB");
  if (!Exists(five)) {
    // Drops a registry path whose file is gone, so that the page does not offer it when the
    // folders hold nothing either.
    five.clear();
    for (const std::string& folder : appData) {
      const std::string store = folder + "/Zav Systems/ImageDB/" + kStoreFile;
      if (Exists(store)) {
        five = store;
        break;
      }
    }
  }
  data.oldPaths[kOldCatalogExtended] = five;

  // Versions 3.1 and 4.x.
  std::string four = RegistryText("Software\\Zav Systems\\Picora", "ImageDB");
  if (!Exists(four)) {
    // As above, a registry path that leads nowhere is forgotten before the default places are
    // searched.
    four.clear();
    for (const std::string& folder : appData) {
      const std::string store = folder + "/Zav Systems/Picora/" + kStoreFile;
      if (Exists(store)) {
        four = store;
        break;
      }
    }
  }
  data.oldPaths[kOldCatalogStore] = four;

  // Relies on the kinds being consecutive numbers from the store to the folder. One path found is
  // enough for true.
  for (int kind = kOldCatalogStore; kind <= kOldCatalogFolder; ++kind)
    if (!data.oldPaths[std::size_t(kind)].empty()) return true;
  return false;
}

bool IsValidOldCatalogPath(const std::string& path, int kind) {
  if (kind == kOldCatalogFolder) return IsFolder(path) && Exists(WithSlash(path) + kMarkerFile);
  if (!Exists(path) || IsFolder(path)) return false;
  const std::size_t dot = path.rfind('.');
  // A '/' behind the last dot means that the dot belongs to a folder: "/old.d/ImageDB" has no
  // extension and is refused.
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return false;
  std::string extension = path.substr(dot + 1);
  // The extension is compared in capitals, so "ImageDB.ddf" and "IMAGEDB.DDF" both pass. The cast
  // is needed because toupper is undefined for negative values.
  for (char& c : extension) c = char(std::toupper(static_cast<unsigned char>(c)));
  return extension == "DDF";
}

namespace {

ui::DialogTemplate ConfirmTemplate(UINT dialogId) {
  using namespace ui::tpl;
  using D = CConfirmDialog;
  // Any id other than this one gets the warning below.
  if (dialogId == kOldCatalogFoundDialog)
    return Template(kOldCatalogFoundDialog, "已發現資料庫")
        .MinWidth(48)
        .Row(Label("在這部電腦上發現舊版程式建立的資料庫。\n\n"
                   "要將它複製到目前的資料庫嗎?",
                   D::kText))
        .Row(Stretch(), DefPush(ui::IDOK, "是(&Y)"), Push(ui::IDCANCEL, "否(&N)"));
  return Template(kConversionWarningDialog, "警告!")
      .MinWidth(48)
      .Row(Label("轉換後的資料庫中的圖像資訊會覆寫目前資料庫中相同圖像的資訊，"
                 "其他資訊則會保留。\n\n"
                 "之後在舊版資料庫中加入的資訊需要再轉換一次。\n\n"
                 "按「確定」開始轉換。",
                 D::kText))
      .Buttons({ui::IDOK, ui::IDCANCEL});
}

}  // namespace

CConfirmDialog::CConfirmDialog(QWidget* parent, UINT dialogId)
    : ui::Dialog(ConfirmTemplate(dialogId), parent) {}

bool ConfirmDialog(QWidget* owner, UINT dialogId) {
  CConfirmDialog dialog(owner, dialogId);
  // Every way out other than the OK button, such as closing the window, counts as a refusal.
  return dialog.DoModal() == ui::IDOK;
}

// ---------------------------------------------------------------- the source page

CConvertSourcePage::CConvertSourcePage(MaintenanceWizard& wizard)
    : CMaintenancePage(SourceTemplate(), wizard, 6081 + kOperationConvert, 6091 + kOperationConvert,
                       kSourceTopics) {}

const ui::MessageMap& CConvertSourcePage::GetMessageMap() const {
  // Built at the first call and kept for the later ones, so it may hold nothing that belongs to a
  // single page object.
  static const auto map = ui::MessageMap::For<CConvertSourcePage>(PageMap())
                              .Command(kStoreRadio, &CConvertSourcePage::OnStore)
                              .Command(kExtendedRadio, &CConvertSourcePage::OnExtended)
                              .Command(kFolderRadio, &CConvertSourcePage::OnFolder)
                              .Command(kBrowse, &CConvertSourcePage::OnBrowse);
  return map;
}

bool CConvertSourcePage::OnInitDialog() {
  CMaintenancePage::OnInitDialog();
  SetButtons(ui::PSWIZB_BACK | ui::PSWIZB_NEXT);
  int kind = kOldCatalogFolder;
  // The newest kind comes first, so when several old catalogs were found the newest is
  // preselected. When none was found the folder kind stays selected with an empty path.
  for (int k : {kOldCatalogFolder, kOldCatalogExtended, kOldCatalogStore}) {
    if (!Data().oldPaths[std::size_t(k)].empty()) {
      kind = k;
      break;
    }
  }
  // This also records the kind in the wizard's data, which is what lets OnSetActive enable the
  // Next button.
  ShowSourcePath(kind);
  return true;
}

bool CConvertSourcePage::OnSetActive() {
  CMaintenancePage::OnSetActive();
  SetButtons(ui::PSWIZB_BACK | (Data().oldKind != kOldCatalogNone ? ui::PSWIZB_NEXT : 0));
  return true;
}

// Shows one kind and makes it the current one. `kind` must be a valid index into oldPaths. The
// path field is overwritten with the stored path, so text typed for another kind is lost unless
// OnWizardNext has stored it.
void CConvertSourcePage::ShowSourcePath(int kind) {
  CheckDlgButton(kStoreRadio, kind == kOldCatalogStore ? 1 : 0);
  CheckDlgButton(kExtendedRadio, kind == kOldCatalogExtended ? 1 : 0);
  CheckDlgButton(kFolderRadio, kind == kOldCatalogFolder ? 1 : 0);
  SetDlgItemText(kPathEdit, Data().oldPaths[std::size_t(kind)]);
  ShowDlgItem(kPathEdit, true);
  ShowDlgItem(kBrowse, true);
  Data().oldKind = kind;
}

void CConvertSourcePage::OnKind(int kind) {
  EnableDlgItem(kPathEdit, true);
  EnableDlgItem(kBrowse, true);
  ShowSourcePath(kind);
  SetButtons(ui::PSWIZB_BACK | ui::PSWIZB_NEXT);
}

void CConvertSourcePage::OnBrowse() {
  EnableDlgItem(kPathEdit, true);
  const int kind = Data().oldKind;
  // What stands in the field goes before the path that was found, so the picker starts at the
  // user's own entry.
  std::string path = GetDlgItemText(kPathEdit);
  if (path.empty()) path = Data().oldPaths[std::size_t(kind)];
  // The older generations' stores are files; the newest one's catalog is a folder.
  if (BrowseForPath(this, resources::LoadString(kStringChooseCatalog), kind != kOldCatalogFolder,
                    path))
    SetDlgItemText(kPathEdit, path);
  // Next is enabled after a cancelled picker too; whether the path is any good is judged in
  // OnWizardNext.
  if (kind != kOldCatalogNone) SetButtons(ui::PSWIZB_BACK | ui::PSWIZB_NEXT);
}

LRESULT CConvertSourcePage::OnWizardNext() {
  MaintenanceWizardData& d = Data();
  const std::string path = GetDlgItemText(kPathEdit);
  // The text of the field is checked, not the stored path, because the user may have typed over
  // it. Having no kind must be ruled out first, as the kind is the index used below.
  if (d.oldKind == kOldCatalogNone || !IsValidOldCatalogPath(path, d.oldKind)) {
    ui::MessageBox(this, resources::LoadString(kStringNotValid), {},
                   ui::MB_OK | ui::MB_ICONWARNING);
    // -1 keeps the wizard on this page.
    return -1;
  }
  // Stored only once valid, so the summary shows the path that was checked here.
  d.oldPaths[std::size_t(d.oldKind)] = path;
  return 0;
}

// ---------------------------------------------------------------- the options page

CConvertOptionsPage::CConvertOptionsPage(MaintenanceWizard& wizard)
    : CMaintenancePage(OptionsTemplate(), wizard, 6085, 6282, kOptionsTopics) {}

bool CConvertOptionsPage::OnInitDialog() {
  CMaintenancePage::OnInitDialog();
  // Both options start checked. As this happens when the page is created and not on each
  // activation, the user's choice survives going back and forth.
  CheckDlgButton(kRebuildCheck, 1);
  CheckDlgButton(kOptimizeCheck, 1);
  return true;
}

bool CConvertOptionsPage::OnSetActive() {
  CMaintenancePage::OnSetActive();
  SetButtons(ui::PSWIZB_BACK | ui::PSWIZB_NEXT);
  return true;
}

LRESULT CConvertOptionsPage::OnWizardNext() {
  // The choices reach the wizard's data only here; the summary and the list of progress rows read
  // them from there.
  Data().rebuild = IsDlgButtonChecked(kRebuildCheck) == 1;
  Data().optimize = IsDlgButtonChecked(kOptimizeCheck) == 1;
  return 0;
}

// ---------------------------------------------------------------- the operation

WizardOperation MakeConvertOperation(MaintenanceWizard& wizard) {
  // Puts the conversion together from its two pages and the callbacks for the steps around them.
  // Only the pages are given the wizard; the callbacks capture nothing and work on the data passed
  // to them.
  WizardOperation o;
  o.pages.push_back(std::make_unique<CConvertSourcePage>(wizard));
  o.pages.push_back(std::make_unique<CConvertOptionsPage>(wizard));
  o.welcomeNext = [](MaintenanceWizardData& d) { FindOldCatalog(d); };
  o.summary = [](const MaintenanceWizardData& d) {
    std::array<std::string, 5> lines;
    // A kind outside the known range is treated as 0, which keeps both array accesses below within
    // bounds and leaves the second line empty. The fifth line is not used and stays empty.
    const int kind =
        d.oldKind >= kOldCatalogStore && d.oldKind <= kOldCatalogFolder ? d.oldKind : 0;
    lines[0] = WithOne(kStringCatalogLine, "  " + d.oldPaths[std::size_t(kind)]);
    lines[1] = kind ? WithOne(kStringMadeByLine, resources::LoadString(kStringProducts[kind]))
                    : std::string();
    lines[2] =
        WithOne(kStringRebuildLine, resources::LoadString(d.rebuild ? kStringYes : kStringNo));
    lines[3] =
        WithOne(kStringOptimizeLine, resources::LoadString(d.optimize ? kStringYes : kStringNo));
    return lines;
  };
  // The result is the user's answer to the warning: true only for OK.
  o.summaryNext = [](QWidget* page, MaintenanceWizardData&) {
    return ConfirmDialog(page, kConversionWarningDialog);
  };
  // The way back is named by the template id of the page to show, here the options page, the last
  // one before the summary.
  o.summaryBack = [](MaintenanceWizardData&) { return LRESULT(CConvertOptionsPage::kTemplateId); };
  o.progressRows = [](MaintenanceWizardData& d) {
    std::vector<unsigned> rows{kRowPrepare, kRowConvert, kRowImport, kRowRemove};
    if (d.rebuild) rows.push_back(kRowRebuild);
    if (d.optimize) rows.push_back(kRowOptimize);
    // Only the two older kinds, whose stores are files, get this row, and it comes last.
    if (d.oldKind != kOldCatalogFolder) rows.push_back(kRowAlbums);
    d.stepRows.clear();
    // Optional rows shift those behind them, so each row's place is recorded by its id. For a
    // store file with only the optimizing chosen, kRowOptimize gets 4 and kRowAlbums 5; with the
    // rebuilding as well they get 5 and 6.
    for (std::size_t i = 0; i < rows.size(); ++i) d.stepRows[rows[i]] = int(i);
    return rows;
  };
  o.run = &ConvertCatalogWorker;
  return o;
}

void RegisterConversionWizard() {
  // Places only the factory in the slot; the pages are built when the slot's function is called
  // with a wizard, so this must have run before then.
  ConversionOperationSlot() = [](MaintenanceWizard& wizard) {
    return MakeConvertOperation(wizard);
  };
}

}  // namespace maintenance
