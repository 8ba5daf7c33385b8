// The export, import and optimise operations of the maintenance wizard: their pages, their
// summary lines, their progress rows and their workers.
#include "maintenance/tools/maintenance_operation_pages.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "foundation/registry/reg_key.h"
#include "foundation/util/path_helpers.h"
#include "maintenance/tools/browse_for_path.h"
#include "maintenance/tools/export_catalog_worker.h"
#include "maintenance/tools/export_target.h"
#include "maintenance/tools/import_catalog_worker.h"
#include "maintenance/tools/optimize_catalog_worker.h"
#include "platform/registry.h"
#include "resources/strings.h"
#include "ui/message_box.h"

namespace maintenance {

namespace {

constexpr UINT kStringSameCatalog = 6087, kStringCreateFolder = 6088;
constexpr UINT kStringOverwriteCopy = 6105, kStringOverwriteText = 6106;
constexpr UINT kStringFolderTooLong = 6166, kStringTextTooLong = 6167, kStringNoCopy = 6168;
// The first of a run of texts: CheckTarget adds the reason code to it, so reason 2 shows text
// 6171.
constexpr UINT kStringTargetReasons = 6169;
constexpr UINT kStringChooseExportFolder = 6020, kStringChooseImportFolder = 6154,
               kStringChooseImportFile = 6155;
constexpr UINT kStringYes = 6141, kStringNo = 6142;
// The longest folder a compressed copy goes into and the longest text file path: the copy's
// tables keep their paths in fixed fields of that size.
constexpr std::size_t kLongestCopyFolder = 220, kTextPathLimit = 230;
constexpr const char* kExportPathValue = "ExportPath";
// An export takes this file alone as the sign that a folder already holds a copy; an import wants
// the asset file beside it as well.
constexpr const char* kMarkerFile = "Config.dbf";
constexpr const char* kAssetFile = "Asset.dbf";

// F1 topics of the pages' controls: (control, topic) pairs ended by zeros.
constexpr DWORD kExportOptionsTopics[] = {6006, 4000, 6213, 4011, 6105, 4012, 6202, 4013,
                                          6179, 4014, 6177, 4015, 6178, 4016, 0,    0};
constexpr DWORD kImportTopics[] = {6213, 4111, 6202, 4112, 6178, 4114,
                                   6226, 4114, 6110, 4115, 0,    0};
constexpr DWORD kLocationTopics[] = {6006, 4000, 6219, 4021, 6226, 4021, 6229, 4022, 0, 0};

// An empty folder stays empty; adding a slash would turn "nothing entered" into the file system's
// root.
std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

std::string Upper(std::string text) {
  // The cast matters: toupper is undefined for negative values, which bytes above 127 can be where
  // char is signed.
  for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Compares spelling only: "/Data/Cat/" equals "/data/cat/", but a link and its target do not
// match.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return Upper(a) == Upper(b);
}

// stat follows links, so a link to a folder counts as one. A path that is empty or cannot be read
// is not a folder.
bool IsFolder(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// True for a file as well as a folder; the callers use it to look for particular names.
bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

bool EndsWithTxt(const std::string& name) {
  return name.size() >= 4 && Upper(name.substr(name.size() - 4)) == ".TXT";
}

void Warn(QWidget* page, UINT textId) {
  ui::MessageBox(page, resources::LoadString(textId), {}, ui::MB_OK | ui::MB_ICONWARNING);
}

bool AskOk(QWidget* page, UINT textId) {
  return ui::MessageBox(page, resources::LoadString(textId), {},
                        ui::MB_OKCANCEL | ui::MB_ICONQUESTION) == ui::IDOK;
}

std::string YesNo(int flag) {
  return resources::LoadString(flag ? kStringYes : kStringNo);
}

using namespace ui::tpl;

ui::DialogTemplate ExportOptionsTemplate() {
  using P = CExportOptionsPage;
  return Template(P::kTemplateId)
      .Row(Radio(P::kWholeRadio, "將整個資料庫匯出為壓縮的唯讀複本(&W)").Group())
      .Row(Radio(P::kSelectedRadio, "將選取的項目匯出為壓縮的唯讀複本(&S)"))
      .Row(Radio(P::kTextRadio, "將資料庫資訊匯出為文字檔案(&T)"))
      .Row(Check(P::kItemsCheck, "包含選取項目的資訊(&I)"))
      .Row(Check(P::kKeywordsCheck, "包含關鍵字主清單(&K)"))
      .Row(Check(P::kCategoriesCheck, "包含所有類別定義(&C)"))
      .Row(Stretch());
}

ui::DialogTemplate ExportLocationTemplate() {
  using P = CExportLocationPage;
  return Template(P::kTemplateId)
      .Row(Label("匯出至資料夾(&F):"))
      .Row(Edit(P::kFolderEdit).Stretch(), Push(P::kBrowse, "瀏覽(&B)..."))
      .Row(Label("文字檔案名稱(&N):"))
      .Row(Edit(P::kNameEdit).Stretch())
      .Row(Stretch());
}

ui::DialogTemplate ImportOptionsTemplate() {
  using P = CImportOptionsPage;
  // The source is a label rather than an edit, so its path changes only through OnInitDialog and
  // OnBrowse, and the page needs no change notification for it.
  return Template(P::kTemplateId)
      .Row(Radio(P::kCopyRadio, "從壓縮的唯讀複本匯入圖像資訊(&C)").Group())
      .Row(Radio(P::kTextRadio, "從文字檔案匯入關鍵字、類別和圖像資訊(&T)"))
      .Row(Label("來源:"))
      .Row(Label({}, P::kSource).Style(ui::SS_PATHELLIPSIS).Stretch(),
           Push(P::kBrowse, "瀏覽(&B)..."))
      .Row(Check(P::kOptimizeCheck, "匯入後最佳化資料庫檔案(&O)"))
      .Row(Stretch());
}

ui::DialogTemplate OptimizeOptionsTemplate() {
  using P = COptimizeOptionsPage;
  return Template(P::kTemplateId)
      .Row(Check(P::kOptimizeCheck, "最佳化資料庫的索引和欄位(&O)"))
      .Row(Check(P::kOrphansCheck, "移除孤立的項目(&R)"))
      .Row(Stretch());
}

}  // namespace

// Prefers the path remembered in the registry and otherwise proposes "Export" beside the catalog:
// "/home/me/Catalog/" loses its slash, is cut after "/home/me/" and gives "/home/me/Export". A
// catalog folder without any slash gives plain "Export".
std::string DefaultExportPath(const std::string& catalogFolder, const std::string& maintenanceKey) {
  foundation::RegKey key;
  key.Open(platform::HKEY_CURRENT_USER, maintenanceKey.c_str());
  DWORD size = 0;
  if (const auto stored = key.GetString(kExportPathValue, &size); stored && size > 0) {
    std::string path(reinterpret_cast<const char*>(stored.get()), size);
    // The registry data may carry its terminator within the size, so the string is cut at the
    // first zero byte. If nothing is left, the default below applies.
    path.resize(std::strlen(path.c_str()));
    if (!path.empty()) return path;
  }
  std::string folder = catalogFolder;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  const std::size_t slash = folder.rfind('/');
  return (slash == std::string::npos ? std::string() : folder.substr(0, slash + 1)) + "Export";
}

// ---------------------------------------------------------------- export options

CExportOptionsPage::CExportOptionsPage(MaintenanceWizard& wizard)
    : CMaintenancePage(ExportOptionsTemplate(), wizard, 6082, 6092, kExportOptionsTopics) {}

const ui::MessageMap& CExportOptionsPage::GetMessageMap() const {
  static const auto map = ui::MessageMap::For<CExportOptionsPage>(PageMap())
                              .Command(kWholeRadio, &CExportOptionsPage::OnWhole)
                              .Command(kSelectedRadio, &CExportOptionsPage::OnSelected)
                              .Command(kTextRadio, &CExportOptionsPage::OnText)
                              .Command(kItemsCheck, &CExportOptionsPage::OnItems)
                              .Command(kKeywordsCheck, &CExportOptionsPage::OnKeywords)
                              .Command(kCategoriesCheck, &CExportOptionsPage::OnCategories);
  return map;
}

// The page starts on the whole-catalog copy. The include flags keep the values already in the
// wizard's data and are shown ticked accordingly, but greyed, since they only apply to a text
// export.
bool CExportOptionsPage::OnInitDialog() {
  CMaintenancePage::OnInitDialog();
  // The radios' ids are not in one range: each is set on its own.
  CheckDlgButton(kWholeRadio, 1);
  CheckDlgButton(kSelectedRadio, 0);
  CheckDlgButton(kTextRadio, 0);
  Data().textFormat = Data().selectedItems = 0;
  CheckDlgButton(kItemsCheck, Data().includeItemInformation ? 1 : 0);
  CheckDlgButton(kKeywordsCheck, Data().includeKeywords ? 1 : 0);
  CheckDlgButton(kCategoriesCheck, Data().includeCategories ? 1 : 0);
  for (UINT id : {kItemsCheck, kKeywordsCheck, kCategoriesCheck}) EnableDlgItem(id, false);
  return true;
}

bool CExportOptionsPage::OnSetActive() {
  CMaintenancePage::OnSetActive();
  EnableDlgItem(kTextRadio, true);
  // Without a selection, neither the selected-items copy nor item information has anything to
  // export. This runs at each showing of the page, after OnInitDialog has set the starting state.
  if (!HasSelection()) {
    EnableDlgItem(kSelectedRadio, false);
    EnableDlgItem(kItemsCheck, false);
  }
  UpdateNext();
  return true;
}

// Only a text export with nothing ticked holds Next back: textFormat 1 with three zero flags gives
// Back alone, while one flag set, or either kind of copy, gives Back and Next.
void CExportOptionsPage::UpdateNext() {
  const MaintenanceWizardData& d = Data();
  const bool any = d.includeItemInformation || d.includeKeywords || d.includeCategories;
  SetButtons(ui::PSWIZB_BACK | (d.textFormat && !any ? 0 : ui::PSWIZB_NEXT));
}

void CExportOptionsPage::OnWhole() {
  for (UINT id : {kItemsCheck, kKeywordsCheck, kCategoriesCheck}) EnableDlgItem(id, false);
  Data().textFormat = Data().selectedItems = 0;
  UpdateNext();
}

// The two flags together name the mode: 0 and 0 for the whole copy, textFormat 0 with
// selectedItems 1 for this one, and both 1 for text.
void CExportOptionsPage::OnSelected() {
  for (UINT id : {kItemsCheck, kKeywordsCheck, kCategoriesCheck}) EnableDlgItem(id, false);
  Data().textFormat = 0;
  Data().selectedItems = 1;
  UpdateNext();
}

void CExportOptionsPage::OnText() {
  EnableDlgItem(kKeywordsCheck, true);
  EnableDlgItem(kCategoriesCheck, true);
  // Item information depends on a selection, while keywords and categories can be exported without
  // one.
  EnableDlgItem(kItemsCheck, HasSelection());
  Data().textFormat = Data().selectedItems = 1;
  UpdateNext();
}

void CExportOptionsPage::OnItems() {
  // The comparison turns the button's state into a plain 0 or 1; a state other than checked counts
  // as off.
  Data().includeItemInformation = IsDlgButtonChecked(kItemsCheck) == 1;
  UpdateNext();
}

void CExportOptionsPage::OnKeywords() {
  Data().includeKeywords = IsDlgButtonChecked(kKeywordsCheck) == 1;
  UpdateNext();
}

void CExportOptionsPage::OnCategories() {
  Data().includeCategories = IsDlgButtonChecked(kCategoriesCheck) == 1;
  UpdateNext();
}

// ---------------------------------------------------------------- export location

CExportLocationPage::CExportLocationPage(MaintenanceWizard& wizard)
    : CMaintenancePage(ExportLocationTemplate(), wizard, 6193, 6225, kLocationTopics) {}

// Both edits report each change to UpdateNext, so Next follows the typing and not just the browse
// button.
const ui::MessageMap& CExportLocationPage::GetMessageMap() const {
  static const auto map = ui::MessageMap::For<CExportLocationPage>(PageMap())
                              .Command(kBrowse, &CExportLocationPage::OnBrowse)
                              .Notify(kFolderEdit, ui::EN_CHANGE, &CExportLocationPage::UpdateNext)
                              .Notify(kNameEdit, ui::EN_CHANGE, &CExportLocationPage::UpdateNext);
  return map;
}

bool CExportLocationPage::OnInitDialog() {
  CMaintenancePage::OnInitDialog();
  SetButtons(ui::PSWIZB_BACK);
  SetDlgItemText(kFolderEdit, Data().path);
  SetDlgItemText(kNameEdit, Data().textFileName);
  return true;
}

bool CExportLocationPage::OnSetActive() {
  CMaintenancePage::OnSetActive();
  // Done at each showing because the user may go back and change the format on the options page. A
  // copy takes no file name.
  EnableDlgItem(kNameEdit, Data().textFormat != 0);
  UpdateNext();
  return true;
}

// The file name counts only for a text export. A greyed name edit left empty therefore does not
// hold back a copy.
void CExportLocationPage::UpdateNext() {
  const bool folder = !GetDlgItemText(kFolderEdit).empty();
  const bool name = Data().textFormat == 0 || !GetDlgItemText(kNameEdit).empty();
  SetButtons(ui::PSWIZB_BACK | (folder && name ? ui::PSWIZB_NEXT : 0));
}

void CExportLocationPage::OnBrowse() {
  // The picker starts from the typed folder and writes the choice back into the same string; the
  // edit is left alone when it is cancelled.
  std::string path = GetDlgItemText(kFolderEdit);
  if (BrowseForPath(this, resources::LoadString(kStringChooseExportFolder), false, path))
    SetDlgItemText(kFolderEdit, path);
}

// Shows the warning itself, so callers only have to stop on false.
bool CExportLocationPage::CheckTarget(const std::string& path) {
  int reason = kTargetWritable;
  if (CheckTargetPath(path, reason)) return true;
  Warn(this, kStringTargetReasons + UINT(reason));
  return false;
}

// Returning -1 keeps the wizard on this page and 0 lets it go on. The checks that refuse a target
// come before the overwrite question, so the user is only asked about a target that would be
// accepted. The path goes into the wizard's data before the checks, without an added slash.
LRESULT CExportLocationPage::OnWizardNext() {
  MaintenanceWizardData& d = Data();
  d.path = GetDlgItemText(kFolderEdit);
  const std::string folder = WithSlash(d.path);
  if (d.textFormat == 0) {
    // Both sides get a closing slash first, so "/a/cat" and "/a/cat/" are seen as the same folder.
    // A copy written over the catalog it is read from must be refused.
    if (SameIgnoringCase(folder, WithSlash(d.catalogFolder))) {
      Warn(this, kStringSameCatalog);
      return -1;
    }
    if (!CheckTarget(folder)) return -1;
    // The added slash counts: a folder typed with 219 characters and no slash becomes 220 and
    // passes, one with 220 becomes 221 and is refused.
    if (folder.size() > kLongestCopyFolder) {
      Warn(this, kStringFolderTooLong);
      return -1;
    }
    if (Exists(folder + kMarkerFile) && !AskOk(this, kStringOverwriteCopy)) return -1;
    return 0;
  }
  std::string name = GetDlgItemText(kNameEdit);
  // "list" becomes "list.txt" and is written back so that the user sees the real name; "List.TXT"
  // is kept as typed.
  if (!EndsWithTxt(name)) {
    name += ".txt";
    SetDlgItemText(kNameEdit, name);
  }
  d.textFileName = name;
  // The folder is tested before the file in it, and the second test is skipped when the first
  // fails, so only one warning appears.
  if (!CheckTarget(folder) || !CheckTarget(folder + name)) return -1;
  // Unlike the folder limit, this one is exclusive: a folder of 200 characters with its slash
  // takes a name of 29, and one of 30 reaches 230 and is refused.
  if (folder.size() + name.size() >= kTextPathLimit) {
    Warn(this, kStringTextTooLong);
    return -1;
  }
  if (Exists(folder + name) && !AskOk(this, kStringOverwriteText)) return -1;
  return 0;
}

// ---------------------------------------------------------------- import options

CImportOptionsPage::CImportOptionsPage(MaintenanceWizard& wizard)
    : CMaintenancePage(ImportOptionsTemplate(), wizard, 6083, 6093, kImportTopics) {}

const ui::MessageMap& CImportOptionsPage::GetMessageMap() const {
  static const auto map = ui::MessageMap::For<CImportOptionsPage>(PageMap())
                              .Command(kCopyRadio, &CImportOptionsPage::OnCopy)
                              .Command(kTextRadio, &CImportOptionsPage::OnText)
                              .Command(kBrowse, &CImportOptionsPage::OnBrowse);
  return map;
}

// The page starts on the compressed copy with the optimise ticked. That tick reaches the wizard's
// data only in OnWizardNext, as no handler follows the check box.
bool CImportOptionsPage::OnInitDialog() {
  CMaintenancePage::OnInitDialog();
  SetDlgItemText(kSource, Data().path);
  SetButtons(ui::PSWIZB_BACK);
  CheckDlgButton(kCopyRadio, 1);
  CheckDlgButton(kTextRadio, 0);
  Data().textFormat = 0;
  CheckDlgButton(kOptimizeCheck, 1);
  return true;
}

bool CImportOptionsPage::OnSetActive() {
  CMaintenancePage::OnSetActive();
  EnableDlgItem(kOptimizeCheck, true);
  SetButtons(ui::PSWIZB_BACK | (GetDlgItemText(kSource).empty() ? 0 : ui::PSWIZB_NEXT));
  return true;
}

void CImportOptionsPage::UpdateNext() {
  const std::string source = GetDlgItemText(kSource);
  // The kind of source must match the format: a copy needs a folder, a text import something that
  // is not one. "/x/list.txt" with textFormat 1 compares false with false and fits; the same path
  // with textFormat 0 does not.
  const bool fits = !source.empty() && IsFolder(source) == (Data().textFormat == 0);
  SetButtons(ui::PSWIZB_BACK | (fits ? ui::PSWIZB_NEXT : 0));
}

// The source is kept when the format changes and is tested again, so a file chosen for a text
// import greys Next once the copy is selected.
void CImportOptionsPage::OnCopy() {
  Data().textFormat = 0;
  UpdateNext();
}

void CImportOptionsPage::OnText() {
  Data().textFormat = 1;
  EnableDlgItem(kOptimizeCheck, true);
  UpdateNext();
}

void CImportOptionsPage::OnBrowse() {
  // The format decides both the caption and whether the picker is asked for a file or a folder.
  const bool text = Data().textFormat != 0;
  std::string path = GetDlgItemText(kSource);
  if (BrowseForPath(
          this, resources::LoadString(text ? kStringChooseImportFile : kStringChooseImportFolder),
          text, path))
    SetDlgItemText(kSource, path);
  // Also runs after a cancelled picker, when it simply tests the old source again.
  UpdateNext();
}

LRESULT CImportOptionsPage::OnWizardNext() {
  MaintenanceWizardData& d = Data();
  d.path = GetDlgItemText(kSource);
  d.optimize = IsDlgButtonChecked(kOptimizeCheck) == 1;
  // The checks below concern a compressed copy only; a text import goes on from here, with its
  // path and optimise flag already stored.
  if (d.textFormat != 0) return 0;
  const std::string folder = WithSlash(d.path);
  // The open catalog cannot be its own source; the closing slashes make both spellings comparable,
  // as in the export.
  if (SameIgnoringCase(folder, WithSlash(d.catalogFolder))) {
    Warn(this, kStringSameCatalog);
    return -1;
  }
  // A folder counts as a copy only when both tables are there, so one missing file is enough to
  // stay on the page.
  if (!Exists(folder + kMarkerFile) || !Exists(folder + kAssetFile)) {
    Warn(this, kStringNoCopy);
    return -1;
  }
  return 0;
}

// ---------------------------------------------------------------- optimise options

COptimizeOptionsPage::COptimizeOptionsPage(MaintenanceWizard& wizard)
    : CMaintenancePage(OptimizeOptionsTemplate(), wizard, 6084, 6094) {}

const ui::MessageMap& COptimizeOptionsPage::GetMessageMap() const {
  static const auto map = ui::MessageMap::For<COptimizeOptionsPage>(PageMap())
                              .Command(kOptimizeCheck, &COptimizeOptionsPage::OnOptimize)
                              .Command(kOrphansCheck, &COptimizeOptionsPage::OnOrphans);
  return map;
}

bool COptimizeOptionsPage::OnInitDialog() {
  CMaintenancePage::OnInitDialog();
  // Both tasks start switched off, in the data as well as in the boxes, so Next is greyed until
  // the user picks one.
  Data().optimize = Data().removeOrphans = 0;
  CheckDlgButton(kOptimizeCheck, 0);
  CheckDlgButton(kOrphansCheck, 0);
  return true;
}

bool COptimizeOptionsPage::OnSetActive() {
  CMaintenancePage::OnSetActive();
  UpdateNext();
  return true;
}

// Either task is enough to go on; with neither there would be nothing to run.
void COptimizeOptionsPage::UpdateNext() {
  SetButtons(ui::PSWIZB_BACK |
             (Data().optimize || Data().removeOrphans ? ui::PSWIZB_NEXT : DWORD(0)));
}

void COptimizeOptionsPage::OnOptimize() {
  Data().optimize = IsDlgButtonChecked(kOptimizeCheck) == 1;
  UpdateNext();
}

void COptimizeOptionsPage::OnOrphans() {
  Data().removeOrphans = IsDlgButtonChecked(kOrphansCheck) == 1;
  UpdateNext();
}

// ---------------------------------------------------------------- the operations

WizardOperation MakeExportOperation(MaintenanceWizard& wizard) {
  // The pages are shown in the order they are added: the location page relies on the format chosen
  // on the options page. The functions below capture nothing and work from the data passed to
  // them.
  WizardOperation o;
  o.pages.push_back(std::make_unique<CExportOptionsPage>(wizard));
  o.pages.push_back(std::make_unique<CExportLocationPage>(wizard));
  o.summary = [](const MaintenanceWizardData& d) {
    std::array<std::string, 5> lines;
    lines[0] = resources::LoadString(6138);
    if (d.textFormat == 0) {
      lines[1] = resources::LoadString(d.selectedItems ? 11504 : 6059);
    } else if (d.includeItemInformation) {
      // Item information with keywords or categories gives text 11502 and item information alone
      // 11503; without item information it is 6228, whichever of the other two is set.
      lines[1] = resources::LoadString(d.includeKeywords || d.includeCategories ? 11502 : 11503);
    } else {
      lines[1] = resources::LoadString(6228);
    }
    if (d.textFormat != 0) {
      std::string included;
      if (d.includeCategories) included = resources::LoadString(6238);
      // The comma is added only when categories already stand in the line, so keywords alone start
      // it without one.
      if (d.includeKeywords)
        included += (included.empty() ? "" : ", ") + resources::LoadString(6233);
      lines[4] = included;
    }
    lines[2] = resources::LoadString(6067);
    lines[3] = "  " + d.path;
    // For a text export the line names the file itself: "/out" and "list.txt" give
    // "/out/list.txt", indented by two spaces.
    if (d.textFormat != 0) lines[3] = "  " + WithSlash(d.path) + d.textFileName;
    return lines;
  };
  // An existing folder passes without a question. Otherwise the user must agree before the folder
  // is created, and declining or a failed creation returns false.
  o.summaryNext = [](QWidget* page, MaintenanceWizardData& d) {
    if (IsFolder(d.path)) return true;
    return AskOk(page, kStringCreateFolder) &&
           foundation::CreateDirectoryPathOrReport(d.path, false);
  };
  o.progressRows = [](MaintenanceWizardData&) { return std::vector<unsigned>{6122, 6103}; };
  o.run = &ExportCatalogWorker;
  return o;
}

WizardOperation MakeImportOperation(MaintenanceWizard& wizard) {
  WizardOperation o;
  o.pages.push_back(std::make_unique<CImportOptionsPage>(wizard));
  o.summary = [](const MaintenanceWizardData& d) {
    std::array<std::string, 5> lines;
    lines[0] = resources::LoadString(6069);
    lines[1] = resources::LoadString(d.textFormat ? 6246 : 6059);
    lines[2] = resources::LoadString(6077);
    lines[3] = "  " + d.path;
    return lines;
  };
  // The order must match the step numbers ImportCatalogWorker posts: row 0 is the import and row 1
  // the optimise. The worker posts step 1 only when the optimise is set, which is when the second
  // row exists.
  o.progressRows = [](MaintenanceWizardData& d) {
    std::vector<unsigned> rows{6104};
    if (d.optimize) rows.push_back(6114);
    return rows;
  };
  o.run = &ImportCatalogWorker;
  return o;
}

WizardOperation MakeOptimizeOperation(MaintenanceWizard& wizard) {
  WizardOperation o;
  o.pages.push_back(std::make_unique<COptimizeOptionsPage>(wizard));
  o.summary = [](const MaintenanceWizardData& d) {
    std::array<std::string, 5> lines;
    lines[0] = resources::LoadString(6078) + " " + YesNo(d.optimize);
    lines[2] = resources::LoadString(6140) + " " + YesNo(d.removeOrphans);
    return lines;
  };
  // The rows depend on which tasks were chosen, so they are worked out from the data when asked
  // for and not fixed here.
  o.progressRows = [](MaintenanceWizardData& d) { return OptimizeStepRows(d); };
  o.run = &OptimizeCatalogWorker;
  return o;
}

}  // namespace maintenance
