/*
 * Runs the set-up dialog from the first list of pictures to the written data file. On opening, the
 * list is filled from the browser's selection and the saved file; adding and removing change only
 * the list on the screen. Nothing reaches the data file until OK, which expands the header and
 * footer texts for each picture, writes the file and, if asked, registers the player with
 * XScreenSaver. The list control reports its selection by message, which keeps the Remove button
 * in step.
 */
#include "create/slideshow/kespa_dlg.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "app/settings/slide_show_options.h"
#include "create/slideshow/glimmerbox_options.h"
#include "create/slideshow/glimmerbox_wizard.h"
#include "create/slideshow/kespa_data.h"
#include "create/slideshow/kespa_file_list.h"
#include "create/slideshow/picture_lists.h"
#include "create/slideshow/player_program.h"
#include "create/slideshow/screen_saver_install.h"
#include "create/slideshow/slide_pictures.h"
#include "filelist/file_list_ctrl.h"
#include "frames/browser.h"
#include "frames/help_file.h"
#include "frames/product_name.h"
#include "frames/select_items_request.h"
#include "frames/slide_show.h"
#include "model/data_manager.h"
#include "plugins/image/file_operations.h"
#include "plugins/image/image.h"
#include "plugins/plugin_manager.h"
#include "resources/strings.h"
#include "ui/app.h"
#include "ui/data_exchange.h"
#include "ui/help.h"
#include "ui/message_box.h"

namespace create {

namespace {

constexpr UINT kStringTooFew = 1477;
constexpr UINT kStringWriteFailed = 27850;
constexpr UINT kStringNoXScreenSaver = 27851;
constexpr UINT kStringConfigFailed = 27852;

ui::DialogTemplate KespaTemplate() {
  using namespace ui::tpl;
  using D = CKespaDlg;
  return Template(D::kTemplateId, "Picora 螢幕保護程式")
      .Row(
          Label(
              "選取要出現在螢幕保護程式中的選像。點選「新增」瀏覽更多圖像。\n\n點選「確定」使用選取"
              "的圖像產生您的 Picora 螢幕保護程式。它們將在下一次啟動螢幕保護程式時生效。")
              .Lines(4)
              .Stretch())
      .Row(Group("已選取的圖像")
               .Row(Custom(D::kPlaceholder, "KespaPlaceholder").Stretch())
               .Row(Push(D::kAdd, "新增(&A)..."), Push(D::kRemove, "移除(&R)"),
                    Push(D::kConfigure, "組態(&C)..."), Stretch())
               .Stretch())
      .Row(Line())
      .Row(Check(D::kSetDefault, "設為預設螢幕保護程式(&S)"), Stretch(), DefPush(ui::IDOK, "確定"),
           Push(ui::IDCANCEL, "取消"), Push(D::kHelp, "說明(&H)"));
}

}  // namespace

// An empty path selects the default location, so a caller can name either file, both or neither.
CKespaDlg::CKespaDlg(IBrowser* browser, QWidget* parent, std::string dataPath,
                     std::string configPath)
    : ui::Dialog(KespaTemplate(), parent),
      browser_(browser),
      dataPath_(dataPath.empty() ? KespaDataPath() : std::move(dataPath)),
      configPath_(configPath.empty() ? XScreenSaverConfigPath() : std::move(configPath)) {
  SetControlClass(kPlaceholder, ListPlaceholder(QSize(460, 220)));
}

// Defined here because the header only declares CKespaFileList, and the unique_ptr needs the whole
// type to delete it.
CKespaDlg::~CKespaDlg() = default;

const ui::MessageMap& CKespaDlg::GetMessageMap() const {
  using D = CKespaDlg;
  static const auto map = ui::MessageMap::For<D>(ui::Dialog::BaseMap())
                              .Message(WM_FILELIST_SELCHANGED, &D::OnSelChanged)
                              .Command(kAdd, &D::OnAdd)
                              .Command(kRemove, &D::OnRemove)
                              .Command(kConfigure, &D::OnConfigure)
                              .Command(kHelp, &D::OnHelpButton)
                              .Message(ui::WM_HELP, &D::OnHelp);
  return map;
}

// UpdateData runs this in both directions: with false it shows setDefault_ in the box, with true
// it stores the box into setDefault_.
void CKespaDlg::DoDataExchange(ui::DataExchange& dx) {
  dx.Check(kSetDefault, setDefault_);
}

// The list has to exist before the idle work, the items and the button state that depend on it. A
// browser is optional: without one the list starts empty, as there is no selection and no data
// manager to turn saved paths into items.
bool CKespaDlg::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  list_ = MakePictureList(browser_, this, GetDlgItem(kPlaceholder), false);
  // The list tells of its selection changes from the program's idle processing.
  if (ui::App* app = ui::App::Instance())
    app->AddIdleUpdate(this, [this] {
      if (list_) list_->ProcessPendingInput();
    });
  // The browser's pictures first, then those of the last set-up that still exist.
  CDirRefTable items;
  if (browser_) browser_->GetSelection(kSelectionFileList, items, true);
  std::erase_if(items, [](const DirEntryRefCountPtr& item) { return !IsStillImageItem(item); });
  DataManager* hub = browser_ ? browser_->GetDataManager() : nullptr;
  std::vector<KespaEntry> saved;
  // The result can be ignored: a failed open leaves `saved` empty, so a first run simply offers no
  // earlier pictures.
  ReadKespaData(dataPath_, saved);
  for (const KespaEntry& entry : saved) {
    std::error_code ec;
    // The error code form of exists() does not throw, so a path on an unreachable drive is skipped
    // like a deleted file.
    if (!hub || entry.path.empty() || !std::filesystem::exists(entry.path, ec)) continue;
    const DirEntryRefCountPtr item = hub->GetItem(entry.path);
    // A picture in both sources is listed once. With a and b selected in the browser and b and c
    // saved, the list becomes a, b, c.
    if (item && !HoldsItem(items, item)) items.push_back(item);
  }
  list_->SetItems(items);
  list_->RequestVisibleThumbnails();
  EnableDlgItem(kRemove, false);
  UpdateData(false);
  return true;
}

LRESULT CKespaDlg::OnSelChanged(WPARAM, LPARAM) {
  EnableDlgItem(kRemove, list_ && list_->GetSelectedCount() > 0);
  return 0;
}

void CKespaDlg::OnAdd() {
  if (!list_) return;
  SelectItemsRequest request;
  request.hasFilter = true;
  request.filter.flags = kSelectLeaveOutNonImages;
  // The present items go along with the request, and only what the user picks in addition comes
  // back in `added`.
  CDirRefTable items = list_->GetItems();
  CDirRefTable added;
  if (!ChooseMorePictures(this, browser_, browser_ ? browser_->GetDataManager() : nullptr, request,
                          items, app::kProductName, added))
    return;
  // This list is made without reordering, so SetItems replaces its contents instead of appending.
  // The old items are therefore passed again: 3 shown and 2 added give a call with all 5.
  items.insert(items.end(), added.begin(), added.end());
  list_->SetItems(items);
}

// The button state is refreshed directly, as the selected items have just left the list.
void CKespaDlg::OnRemove() {
  if (list_) list_->RemoveSelectedItems();
  OnSelChanged(0, 0);
}

// The settings are kept under the same key that WriteList reads. Changed texts therefore count for
// the whole list at the next OK, including pictures added before the change.
void CKespaDlg::OnConfigure() {
  if (SlideShows* shows = SlideShowsSlot())
    shows->ConfigureScreenSaver(this, browser_ ? browser_->GetDataManager() : nullptr,
                                CGlimmerboxOptions::DefaultKeyPath());
}

// Expands the texts picture by picture and writes the result in the list's order. On failure it
// shows the reason itself, so the caller only has to stay open.
bool CKespaDlg::WriteList() {
  // The texts as the screen saver's settings have them now.
  app::CSlideShowOptions settings(CGlimmerboxOptions::DefaultKeyPath(), app::kScreenSaverPrefix);
  DataManager* hub = browser_ ? browser_->GetDataManager() : nullptr;
  plugins::PlugInManager* decoders = plugins::Image::GetPlugInManager();
  std::vector<KespaEntry> entries;
  for (const DirEntryRefCountPtr& item : list_->GetItems()) {
    if (!item) continue;
    const std::string path = item->GetPath();
    // What no decoder reads, the screen saver cannot show.
    if (!decoders || !decoders->IsDecoderFile(path)) continue;
    KespaEntry entry;
    entry.path = path;
    // A text that is switched off stays empty in the entry, which the file stores as a length of
    // 0.
    if (settings.useHeader) entry.header = ExpandSlideText(hub, settings.GetHeaderText(), item);
    if (settings.useFooter) entry.footer = ExpandSlideText(hub, settings.GetFooterText(), item);
    entries.push_back(std::move(entry));
  }
  // Written whole beside the old list and put in its place: a failure keeps the old one.
  const int error = WriteKespaData(dataPath_, entries);
  if (error == 0) return true;
  ui::MessageBox(this,
                 resources::LoadStringWith(kStringWriteFailed, {dataPath_, std::strerror(error)}),
                 app::kProductName, ui::MB_OK | ui::MB_ICONERROR);
  return false;
}

// ENOENT is told apart from the other errors: it brings a plain notice with the player's command
// line and its -s switch, while the rest bring an error box with the path and the system's reason.
void CKespaDlg::MakeDefault() {
  const std::string player = PlayerProgramPath();
  const int error = InstallScreenSaver(kKespaScreenSaverName, player, true, configPath_);
  if (error == ENOENT)
    ui::MessageBox(this, resources::LoadStringWith(kStringNoXScreenSaver, {"'" + player + "' -s"}),
                   app::kProductName, ui::MB_OK | ui::MB_ICONINFORMATION);
  else if (error != 0)
    ui::MessageBox(
        this, resources::LoadStringWith(kStringConfigFailed, {configPath_, std::strerror(error)}),
        app::kProductName, ui::MB_OK | ui::MB_ICONERROR);
}

// The order matters: the box is read first, a list with fewer than two pictures or a failed write
// keeps the dialog open, and the screen saver is registered only once its list is on the disk. A
// failure to register is reported but does not stop the dialog from closing.
void CKespaDlg::OnOK() {
  if (!UpdateData(true) || !list_) return;
  if (list_->GetItemCount(true) < 2) {
    ui::MessageBox(this, resources::LoadString(kStringTooFew), app::kProductName, ui::MB_OK);
    return;
  }
  if (!WriteList()) return;
  if (setDefault_) MakeDefault();
  EndDialog(ui::IDOK);
}

void CKespaDlg::OnHelpButton() {
  ui::HtmlHelp(nullptr, app::kHelpFileName, ui::HH_HELP_CONTEXT, kHelpTopic);
}

LRESULT CKespaDlg::OnHelp(WPARAM, LPARAM info) {
  return ShowGlimmerboxHelp(this, info, {CKespaFileList::kListId, 7001, kSetDefault, 7002, 0, 0});
}

}  // namespace create
