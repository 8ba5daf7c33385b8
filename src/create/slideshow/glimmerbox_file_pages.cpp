// The wizard's first three pages: what to make, the pictures in their order, and each
// picture's transition, caption and sound.
#include <QFont>
#include <algorithm>

#include "app/settings/options.h"
#include "browse/catalog_jobs.h"
#include "create/slideshow/glimmerbox_dialogs.h"
#include "create/slideshow/glimmerbox_list_box.h"
#include "create/slideshow/glimmerbox_pages.h"
#include "create/slideshow/kespa_file_list.h"
#include "create/slideshow/picture_lists.h"
#include "frames/browser.h"
#include "frames/select_items_request.h"
#include "model/data_manager.h"
#include "model/item_sort.h"
#include "resources/strings.h"
#include "ui/data_exchange.h"

namespace create {

namespace {

constexpr UINT kStringFilesTitle = 1470, kStringFilesSubTitle = 1473;
constexpr UINT kStringFileSettingsTitle = 819, kStringFileSettingsSubTitle = 820;
constexpr const char* kPlaceholderClass = "GlimmerboxPlaceholder";

ui::DialogTemplate IntroTemplate() {
  using namespace ui::tpl;
  using P = CGlimmerboxIntroPage;
  return Template(P::kTemplateId)
      .Row(Label("歡迎來到投影片建立精靈", P::kTitle))
      .Row(Label("這個精靈將引導您把選取的圖像製作成投影片或螢幕保護程式。").Lines(2))
      .Row(Label("選取您想要的投影片或螢幕保護程式的類型進行:"))
      .Row(Radio(P::kExecutable, "獨立執行的投影片 (.exe 檔案格式)").Group())
      .Row(Radio(P::kScreenSaver, "Windows 螢幕保護程式 (.scr 檔案格式)"))
      .Row(Radio(P::kFlash, "Macromedia Flash 投影片 (.swf 檔案格式)"))
      .Row(Radio(P::kDiscVideo, "VCD / DVD").Hidden())
      .Row(Stretch());
}

ui::DialogTemplate FilesTemplate() {
  using namespace ui::tpl;
  using P = CGlimmerboxFilesPage;
  return Template(P::kTemplateId)
      .Row(Label("點選「新增」瀏覽更多圖像，或選取圖像後按「移除」將圖像從投影片排除。"))
      .Row(Group("已選取圖像")
               .Row(Custom(P::kPlaceholder, kPlaceholderClass).Stretch())
               .Row(Push(P::kAdd, "新增(&A)..."), Push(P::kRemove, "移除(&R)"),
                    Push(P::kMoveUp, "<<"), Push(P::kMoveDown, ">>"), Stretch())
               .Stretch());
}

ui::DialogTemplate FileSettingsTemplate() {
  using namespace ui::tpl;
  using P = CGlimmerboxFileSettingsPage;
  return Template(P::kTemplateId)
      .Row(Group("檔案").Row(Custom(P::kPlaceholder, kPlaceholderClass).Stretch()).Stretch());
}

}  // namespace

// ================================================================ intro

CGlimmerboxIntroPage::CGlimmerboxIntroPage(CGlimmerboxWizard& wizard)
    : CGlimmerboxPropertyPage(IntroTemplate()), wizard_(wizard) {
  SetHideHeader(true);
  SetControlHelp({{kExecutable, 6501}, {kScreenSaver, 6502}, {kFlash, 6503}});
  // The page edits its own copy; the wizard's value changes only in OnWizardNext.
  outputKind_ = wizard.outputKind;
}

const ui::MessageMap& CGlimmerboxIntroPage::GetMessageMap() const {
  static const auto map = ui::MessageMap::For<CGlimmerboxIntroPage>(PageMap());
  return map;
}

// The index counts the radios in template order: 0 executable, 1 screen saver, 2 Flash.
void CGlimmerboxIntroPage::DoDataExchange(ui::DataExchange& dx) {
  dx.Radio(kExecutable, outputKind_);
}

bool CGlimmerboxIntroPage::OnInitDialog() {
  CGlimmerboxPropertyPage::OnInitDialog();
  // The title in 12-point bold Verdana (the desktop's font when it has no Verdana).
  titleFont_ = std::make_unique<QFont>(font());
  titleFont_->setFamilies({"Verdana", font().family()});
  titleFont_->setPointSize(12);
  titleFont_->setWeight(QFont::Bold);
  if (QWidget* title = GetDlgItem(kTitle)) title->setFont(*titleFont_);
  // The disc-video maker is a plug-in this program does not have: its choice stays hidden.
  ShowDlgItem(kDiscVideo, false);
  // The hidden disc-video radio would be index 3, so a stored 3 is brought down to 2 and the page
  // never opens with an invisible choice selected.
  outputKind_ = std::clamp(outputKind_, 0, 2);
  UpdateData(false);
  return true;
}

bool CGlimmerboxIntroPage::OnSetActive() {
  CGlimmerboxPropertyPage::OnSetActive();
  // Only Next is enabled, as no page comes before this one.
  if (ui::PropertySheet* sheet = GetSheet()) sheet->SetWizardButtons(ui::PSWIZB_NEXT);
  return true;
}

// The kind has to be read from the radios and stored before the page set is chosen, because the
// pages that follow depend on it; CGlimmerboxFileSettingsPage reads wizard_.outputKind to decide
// which links work. Returning 0 lets the wizard move on.
LRESULT CGlimmerboxIntroPage::OnWizardNext() {
  UpdateData(true);
  wizard_.outputKind = outputKind_;
  if (outputKind_ == CGlimmerboxWizard::kFlashMovie)
    wizard_.UseFlashPages();
  else
    wizard_.UseProgramPages();
  return 0;
}

// ================================================================ files

CGlimmerboxFilesPage::CGlimmerboxFilesPage(CGlimmerboxWizard& wizard)
    : CPictureFilesPage(FilesTemplate(), wizard.files, wizard.GetBrowserWidget(),
                        wizard.GetDataManager()) {
  SetHeader(kStringFilesTitle, kStringFilesSubTitle);
  SetControlHelp({{CKespaFileList::kListId, 6511}});
}

// Builds the starting list from the browser's selection, or from the image basket when
// useImageBasket_ is set. Selecting b.jpg, a folder with 2.jpg and 1.jpg, then a.jpg gives 1.jpg,
// 2.jpg, b.jpg, a.jpg: folder contents are sorted, while single files keep the order of the
// selection. Without a browser the list is empty.
CDirRefTable CGlimmerboxFilesPage::InitialItems() {
  CDirRefTable selection;
  IBrowser* browser = Browser();
  if (!browser) return selection;
  browser->GetSelection(useImageBasket_ ? kSelectionImageBasket : kSelectionFileList, selection,
                        true);
  DataManager* hub = Hub();
  CDirRefTable items, files;
  for (const DirEntryRefCountPtr& item : selection) {
    if (!item) continue;
    if (!item->IsFolder(false)) {
      files.push_back(item);
      continue;
    }
    // Each folder's pictures by name, folder by folder, before the files.
    CDirRefTable listed;
    // A folder that cannot be listed (a nonzero result) adds nothing, and the rest still load.
    // `listed` is fresh for each folder, so sorting it cannot mix the pictures of two folders.
    if (hub && hub->EnumerateFolder(item->GetPath(), nullptr, listed, EnumerateFolderArgs{}) == 0) {
      SortItems(listed, hub, 1, 4, false, false, true, false);
      items.insert(items.end(), listed.begin(), listed.end());
    }
  }
  items.insert(items.end(), files.begin(), files.end());
  // Filtering last covers both sources at once: files selected directly and those found in
  // folders.
  std::erase_if(items, [](const DirEntryRefCountPtr& item) { return !IsStillImageItem(item); });
  return items;
}

bool CGlimmerboxFilesPage::HasEnoughPictures() {
  CKespaFileList* list = GetFileList();
  const int count = list ? list->GetItemCount(true) : 0;
  // Zero pictures give false and two or more give true without a look at the items; only a single
  // picture needs its page count read. One three-page image passes, one single-page image does
  // not.
  if (count != 1) return count >= 2;
  // One picture of several pages makes a show too.
  std::int32_t pages = 0;
  const DirEntryRefCountPtr item = list->GetItem(0);
  return item && item->GetPageCount(pages, 0) && pages > 1;
}

// Leaves non-images out of what the user can add, much as InitialItems does for the first
// selection.
void CGlimmerboxFilesPage::PrepareAddRequest(SelectItemsRequest& request) {
  request.hasFilter = true;
  request.filter.flags = kSelectLeaveOutNonImages;
}

// The caller takes ownership of the new record. `item` is dereferenced at once, so it must not be
// null.
CGlimmerboxFile* CGlimmerboxFilesPage::NewRecord(const DirEntryRefCountPtr& item) {
  auto* file = new CGlimmerboxFile(item);
  // Sound inside the image wins over a sound file that belongs to it. With neither, the source is
  // still kSoundFile and the path stays empty.
  if (item->HasEmbeddedAudio()) {
    file->audioSource = CGlimmerboxFile::kImageSound;
  } else {
    file->audioSource = CGlimmerboxFile::kSoundFile;
    if (item->HasAudio(false)) item->GetAudioFile(file->audioFile);
  }
  return file;
}

// ================================================================ file settings

CGlimmerboxFileSettingsPage::CGlimmerboxFileSettingsPage(CGlimmerboxWizard& wizard)
    : CPictureSettingsPage(FileSettingsTemplate(), wizard.files, wizard.GetBrowserWidget(),
                           wizard.GetDataManager()),
      wizard_(wizard) {
  SetHeader(kStringFileSettingsTitle, kStringFileSettingsSubTitle);
  SetControlHelp({{CGlimmerboxListBox::kControlId, 6521}});
}

// For a Flash movie only the transition link works; caption and sound are switched off. The kind
// is read from the wizard on each call, so a changed choice on the first page takes effect the
// next time this runs.
void CGlimmerboxFileSettingsPage::EnableLinks() {
  const bool flash = wizard_.outputKind == CGlimmerboxWizard::kFlashMovie;
  GetListBox()->SetLinkEnabled(CGlimmerboxListBox::kTransition, true);
  GetListBox()->SetLinkEnabled(CGlimmerboxListBox::kCaption, !flash);
  GetListBox()->SetLinkEnabled(CGlimmerboxListBox::kSound, !flash);
}

void CGlimmerboxFileSettingsPage::PrepareScan(CScanParam& scan) {
  IBrowser* browser = Browser();
  // Without a browser or its options, the scan keeps the values it came with. The fixed date is
  // copied only for date mode 3, the one that uses it here.
  if (app::COptions* options = browser ? browser->GetOptions() : nullptr) {
    auto list = options->GetFileListOptions();
    auto access = list.Access();
    scan.useEmbeddedThumbnails = access->useEmbeddedThumbnails != 0;
    scan.dateMode = access->dateMode;
    if (scan.dateMode == 3) scan.fixedDate = access->specificDate;
  }
}

// `index` is the list entry and `link` says which of its links was clicked. The record is the
// list's own, not a copy, so changes made by a dialog apply to the slide directly.
LRESULT CGlimmerboxFileSettingsPage::OnLinkClicked(WPARAM index, LPARAM link) {
  CGlimmerboxListBox* listBox = GetListBox();
  if (!listBox) return 0;
  const int entry = int(index);
  CGlimmerboxFile* record = listBox->GetRecord(entry);
  if (!record) return 0;
  switch (int(link)) {
    case CGlimmerboxListBox::kSound: {
      CGlimmerboxAudioDlg dialog(this, record, Hub());
      // The dialog has already written to the record on IDOK, so the list needs only a repaint.
      if (dialog.DoModal() == ui::IDOK) listBox->viewport()->update();
      break;
    }
    case CGlimmerboxListBox::kCaption: {
      // The whole table goes along so that "apply to all" can reach the other slides; the repaint
      // then covers their rows too.
      CGlimmerboxCaptionDlg dialog(this, record, Hub(), &wizard_.files);
      if (dialog.DoModal() == ui::IDOK) listBox->viewport()->update();
      break;
    }
    case CGlimmerboxListBox::kTransition: {
      // An entry beyond the end of the wizard's table is ignored.
      if (entry >= wizard_.files.GetCount()) break;
      const bool flash = wizard_.outputKind == CGlimmerboxWizard::kFlashMovie;
      CGlimmerboxTransitionDlg dialog(
          this, flash ? CGlimmerboxTransitionDlg::kFlash : CGlimmerboxTransitionDlg::kSlideShow);
      // Must be set before DoModal, since OnInitDialog uses it to start the preview and select the
      // row.
      dialog.transition = record->transition;
      if (dialog.DoModal() != ui::IDOK) break;
      // Unlike the other two, this dialog leaves the record alone, so the result is applied here.
      // The name is still available after the dialog closes because it comes from the dialog
      // object's map and not from the list control; for "none" and "random" it is empty.
      ApplyTransition(record, dialog, dialog.GetTransitionName(dialog.transition));
      break;
    }
    default:
      break;
  }
  return 0;
}

}  // namespace create
