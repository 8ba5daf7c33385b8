/*
 * Runs the print dialog on the GUI thread and hands slow work to three workers: one lays out
 * pages_, one decodes pictures for the page in the preview, and one prints or writes files. A
 * timer starts the first layout; StartLayout takes a snapshot in layoutRequest_, RunLayout fills
 * pages_, and OnLayoutDone leads on to navigation and preview decoding. OnOK goes through StartJob
 * and RunJob to OnJobDone. Workers report by posted messages, and pages_, layoutRequest_ and
 * layoutMetrics_ are shared, so a worker has to be stopped before they change. A hidden dialog
 * takes the same path but starts its job as soon as the layout is done.
 */
#include "print/print_dlg.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "browse/metadata_manager.h"
#include "browse/metadata_utility.h"
#include "foundation/controls/my_hyperlink.h"
#include "foundation/registry/reg_key.h"
#include "foundation/threads/thread_lib.h"
#include "frames/color_profile_message.h"
#include "imaging/clipboard.h"
#include "model/data_manager.h"
#include "model/dir_entry.h"
#include "platform/registry.h"
#include "plugins/image/image.h"
#include "print/contact_sheet_format_dlg.h"
#include "print/contact_sheet_output_dlg.h"
#include "print/full_page_format_dlg.h"
#include "print/header_footer_dlg.h"
#include "print/number_text.h"
#include "print/page_renderer.h"
#include "print/page_settings_dlg.h"
#include "print/preview_decode.h"
#include "print/print_child_pages.h"
#include "print/print_format_store.h"
#include "print/print_job_user.h"
#include "print/printer_metrics.h"
#include "print/printer_settings_dlg.h"
#include "resources/strings.h"
#include "ui/common_dialogs.h"
#include "ui/controls/buttons.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/tab_ctrl.h"
#include "ui/help.h"
#include "ui/message_box.h"
#include "ui/page_host.h"

namespace print {
namespace {

constexpr UINT kStringPrinterTab = 13300;
constexpr UINT kStringPageTab = 13301;
constexpr UINT kStringPageText = 13319;
constexpr UINT kStringHeaderTab = 13340;
constexpr UINT kStringFooterTab = 13341;
constexpr UINT kStringCaptionTab = 13342;
constexpr UINT kStringInches = 13358;
constexpr UINT kStringMillimetres = 13360;
constexpr UINT kStringOutputTab = 13364;
constexpr UINT kStringCreateContactSheet = 13373;
constexpr UINT kStringPrintContactSheet = 13374;
constexpr UINT kStringPrint = 13375;
constexpr UINT kStringOk = 13376;
constexpr UINT kStringMoreOptions = 13392;
constexpr UINT kHelpPrint = 2000;
constexpr UINT kHelpContactSheetFiles = 17000;
// The first layout is started by a timer rather than from OnInitDialog, so the dialog finishes
// setting itself up first.
constexpr int kFirstLayoutDelayMs = 500;
constexpr const char* kCurPrintFormat = "CurPrintFormat";
constexpr const char* kDlgPosSize = "DlgPosSize";
constexpr const char* kIsMaximized = "bIsMaximized";
constexpr UINT kStringNotValid = 13395;
constexpr UINT kStringPrintJob = 13331;
constexpr UINT kStringJobName = 13332;
constexpr UINT kStringPrintError = 13354;
constexpr UINT kStringPrinterFailed = 13357;
constexpr UINT kStringWritingFiles = 13367;
// The longest the GUI thread waits for a cancelled layout or decoder before the caller gives up;
// the destructor waits without this limit.
constexpr int kWorkerWaitMs = 3000;
// Thread priority levels: 0 lowest, 1 below normal.
constexpr int kLowestPriority = 0;
constexpr int kBelowNormalPriority = 1;

// Pairs of control id and help topic, closed by a pair of zeros. Two controls may share a topic,
// as the row and column fields do with 2201.
constexpr DWORD kHelpIds[] = {IDC_PRINT_RESET,
                              2003,
                              IDC_PRINT_FULL_PAGE,
                              2001,
                              IDC_PRINT_CONTACT_SHEET,
                              2002,
                              IDC_PRINT_UNITS,
                              2004,
                              IDC_SIZE_LIST,
                              2101,
                              IDC_SIZE_REMOVE,
                              2102,
                              IDC_SIZE_ADD,
                              2103,
                              IDC_CS_COLUMNS,
                              2201,
                              IDC_CS_ROWS,
                              2201,
                              IDC_CS_SPACING_X,
                              2202,
                              IDC_CS_SPACING_Y,
                              2202,
                              IDC_CS_FRAME,
                              2203,
                              IDC_CS_FRAME_X,
                              2204,
                              IDC_CS_FRAME_Y,
                              2204,
                              IDC_CS_FRAME_SOLID,
                              2205,
                              IDC_CS_FRAME_IMAGE,
                              2206,
                              IDC_CS_SHADOW,
                              2207,
                              IDC_CS_EDGE_FADE,
                              2208,
                              IDC_CS_MATTE,
                              2209,
                              IDC_CS_BEVEL,
                              2210,
                              IDC_CS_BKGND_SOLID,
                              2211,
                              IDC_CS_BKGND_IMAGE,
                              2212,
                              0,
                              0};

// Right and bottom are one past the last pixel, so that Width and Height of the RECT come out
// right; QRect::right() would be one less. Without a screen the smallest dialog size stands in.
RECT WorkArea() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return {0, 0, kMinDialogWidth, kMinDialogHeight};
  const QRect area = screen->availableGeometry();
  return {area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
}

}  // namespace

// The control factories are registered before the dialog builds its controls from the template.
// CreateChildPages and OnInitDialog look these controls up by their real types, which plain
// placeholders would not satisfy.
CPrintDlg::CPrintDlg(int mode, QWidget* owner) : ui::Dialog(Template(), owner), mode_(mode) {
  SetControlClass(IDC_PRINT_LINK, [](QWidget* parent, const ui::ControlTemplate& t) {
    return new foundation::CMyHyperLink(t.text, parent);
  });
  SetControlClass(IDC_PRINT_FORMAT_HOST, [](QWidget* parent, const ui::ControlTemplate&) {
    return new ui::PageHost(parent);
  });
  SetControlClass(IDC_PRINT_RIGHT_TABS, [](QWidget* parent, const ui::ControlTemplate&) {
    return new ui::TabCtrl(parent);
  });
  SetControlClass(IDC_PRINT_LEFT_TABS, [](QWidget* parent, const ui::ControlTemplate&) {
    return new ui::TabCtrl(parent);
  });
  // The locale's separator and measuring system are read once here, so they stay the same while
  // the dialog is open.
  decimal_ = LocaleDecimalSeparator();
  metricLocale_ = LocaleIsMetric();
}

CPrintDlg::~CPrintDlg() {
  // No worker may outlive the page table and the images it reads.
  layoutCancel_ = true;
  decodeCancel_ = true;
  // The job user goes only after the print thread has ended, because RunJob works through a
  // reference to it.
  if (printThread_) foundation::ThreadLib::WaitForThreadExit(printThread_, -1);
  jobUser_.reset();
  if (layoutThread_) foundation::ThreadLib::WaitForThreadExit(layoutThread_, -1);
  if (decodeThread_) foundation::ThreadLib::WaitForThreadExit(decodeThread_, -1);
  // The pages go before the widgets that hold them.
  for (auto& band : bandDlgs_) band.reset();
  outputDlg_.reset();
  printerDlg_.reset();
  pageDlg_.reset();
  contactSheetDlg_.reset();
  fullPageDlg_.reset();
}

// Describes three columns above a button row. The Custom entries are placeholders that the
// factories from the constructor turn into the page host and the two tab controls;
// CreateChildPages fills them later.
ui::DialogTemplate CPrintDlg::Template() {
  using namespace ui::tpl;
  auto left = Column()
                  .Row(Label("版面配置:", IDC_PRINT_LAYOUT_LABEL))
                  .Row(Radio(IDC_PRINT_FULL_PAGE, "整頁列印(&F)").Group())
                  .Row(Radio(IDC_PRINT_CONTACT_SHEET, "索引頁(&C)"))
                  .Row(Custom(IDC_PRINT_FORMAT_HOST, "").Stretch())
                  .Row(Custom(IDC_PRINT_LEFT_TABS, "").Lines(8));
  left.Chars(40);
  // The stretching first row pushes the navigation buttons to the bottom of the group and leaves
  // the space above for the sheet. PreviewRect keeps 40 pixels free for that button row, so the
  // two have to change together.
  auto preview = Group("預覽", IDC_PRINT_PREVIEW)
                     .Row(Stretch())
                     .Row(Stretch(), Push(IDC_PRINT_FIRST, "|<"), Push(IDC_PRINT_PREV, "<"),
                          Edit(IDC_PRINT_PAGE_TEXT).Chars(14), Push(IDC_PRINT_NEXT, ">"),
                          Push(IDC_PRINT_LAST, ">|"), Stretch());
  auto right = Column().Row(Custom(IDC_PRINT_RIGHT_TABS, "").Stretch());
  return ui::tpl::Template(IDD_PRINT, "列印")
      .Row(left, preview.Stretch(), right)
      .Row(Line())
      .Row(Push(IDC_PRINT_HELP, "說明(&H)"), Push(IDC_PRINT_RESET, "重設(&R)"),
           Label("", IDC_PRINT_LINK), Stretch(), Label("單位:", IDC_PRINT_UNITS_LABEL),
           DropList(IDC_PRINT_UNITS), DefPush(IDC_PRINT_PRINT, "列印(&P)"),
           Push(ui::IDCANCEL, "取消"));
}

// The print button goes to OnOK, like a confirmation. The WM_PRINT messages are posted by the
// workers, or by the same code run on this thread, and their handlers run on the GUI thread. The
// map is static and is built on the first call.
const ui::MessageMap& CPrintDlg::GetMessageMap() const {
  using D = CPrintDlg;
  static const auto map = ui::MessageMap::For<D>(ui::Dialog::BaseMap())
                              .Notify(IDC_PRINT_FULL_PAGE, ui::BN_CLICKED, &D::OnLayoutRadio)
                              .Notify(IDC_PRINT_CONTACT_SHEET, ui::BN_CLICKED, &D::OnLayoutRadio)
                              .Notify(IDC_PRINT_UNITS, ui::CBN_SELCHANGE, &D::OnUnitsChanged)
                              .Notify(IDC_PRINT_RESET, ui::BN_CLICKED, &D::OnReset)
                              .Notify(IDC_PRINT_HELP, ui::BN_CLICKED, &D::OnHelpButton)
                              .Notify(IDC_PRINT_PRINT, ui::BN_CLICKED, &D::OnOK)
                              .Notify(IDC_PRINT_FIRST, ui::BN_CLICKED, &D::OnFirst)
                              .Notify(IDC_PRINT_PREV, ui::BN_CLICKED, &D::OnPrevious)
                              .Notify(IDC_PRINT_NEXT, ui::BN_CLICKED, &D::OnNext)
                              .Notify(IDC_PRINT_LAST, ui::BN_CLICKED, &D::OnLast)
                              .Message(WM_PRINT_PAGE_READY, &D::OnPageReady)
                              .Message(WM_PRINT_LAYOUT_DONE, &D::OnLayoutDone)
                              .Message(WM_PRINT_CELL_DECODED, &D::OnCellDecoded)
                              .Message(WM_PRINT_JOB_DONE, &D::OnJobDone)
                              .Message(WM_LINK_NOTIFY, &D::OnLinkNotify)
                              .Message(ui::WM_HELP, &D::OnHelpRequest)
                              .Timer(&D::OnTimer);
  return map;
}

// ---------------------------------------------------------------- the request

void CPrintDlg::TakeRequest(const PrintRequest& request, DataManager* hub,
                            const std::vector<DirEntryRefCountPtr>& items) {
  // Stored before the colour matching is made, which reads its settings from this copy.
  request_ = request;
  previewColors_ = std::make_shared<const PictureColors>(request_, ColorDevice::kScreen);
  hub_ = hub;
  items_ = items;
  // A shortcut is replaced by what it points to, and an item without an image adds nothing to
  // images_. The shared pointers keep the images alive for the layout, the decoder and the job.
  for (const DirEntryRefCountPtr& item : items_) {
    DirEntryRefCountPtr target = item;
    if (DirEntryRefCountPtr resolved = item->GetShortcutTarget()) target = resolved;
    if (std::shared_ptr<plugins::Image> image = target->GetImage()) images_.push_back(image);
  }
}

// For pictures that do not come from a list of items. The no-op deleter means the caller must keep
// the images alive for as long as the dialog may use them, and null entries are left out. With no
// items to read, MakeLayoutRequest uses the caption text word for word.
void CPrintDlg::TakeImages(const PrintRequest& request,
                           const std::vector<plugins::Image*>& images) {
  request_ = request;
  previewColors_ = std::make_shared<const PictureColors>(request_, ColorDevice::kScreen);
  // The caller keeps the images: the table only refers to them.
  for (plugins::Image* image : images)
    if (image) images_.emplace_back(image, [](plugins::Image*) {});
}

// ---------------------------------------------------------------- initialisation

bool CPrintDlg::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  // A dialog that may not ask anything still exists as a window, because its timer and the posted
  // worker messages drive the whole run; it is merely kept off the screen.
  if (!IsInteractive()) {
    setAttribute(Qt::WA_DontShowOnScreen);
    resize(0, 0);
  }
  // The records are loaded before the pages are made, so that no page starts from an unloaded
  // format.
  LoadFormats();
  if (mode_ == kModeToFile) ShowDlgItem(IDC_PRINT_LINK, false);
  if (!CreateChildPages()) {
    EndDialog(0);
    return false;
  }
  auto* units = GetDlgItem<ui::ComboBox>(IDC_PRINT_UNITS);
  units->AddString(resources::LoadString(kStringInches));
  units->AddString(resources::LoadString(kStringMillimetres));
  if (IsInteractive()) {
    ApplyMode();
    auto* link = GetDlgItem<foundation::CMyHyperLink>(IDC_PRINT_LINK);
    link->SetWindowText(resources::LoadString(kStringMoreOptions));
    link->SetHoverColor(RGB(0, 0, 255));
    link->SetNotifyParent(true);
    link->EnableToolTip(true);
    link->SetToolTipText(resources::LoadString(kStringMoreOptions));
    SetTitle();
  } else {
    // The hidden dialog takes its layout from the mode alone. A mode that offers both layouts
    // prints full pages here, whatever choice is stored in the registry.
    layout_ = mode_ == kModeContactSheet ? kLayoutContactSheet
              : mode_ == kModeToFile     ? kLayoutToFile
                                         : kLayoutFullPage;
  }
  // The preview is an ordinary group box; eventFilter catches its paint events and draws the sheet
  // on top.
  if (QWidget* preview = GetDlgItem(IDC_PRINT_PREVIEW)) preview->installEventFilter(this);
  // StartLayout and OnTimer do nothing while this is false, so it is set before the timer starts.
  initialised_ = true;
  SetTimer(kFirstLayoutTimer, kFirstLayoutDelayMs);
  // The hidden dialog was sized to nothing above, and a minimum size would enlarge it again.
  setMinimumSize(IsInteractive() ? kMinDialogWidth : 0, IsInteractive() ? kMinDialogHeight : 0);
  LoadWindowPosition();
  if (IsInteractive())
    setGeometry(savedRect_.left, savedRect_.top, savedRect_.Width(), savedRect_.Height());
  return true;
}

// With both layouts on offer the full-page record has to be loaded first, because its measuring
// unit is passed on to the loading of the contact sheet. The last case serves printed contact
// sheets as well as files, told apart by the flag.
void CPrintDlg::LoadFormats() {
  switch (mode_) {
    case kModeBoth:
      LoadFullPageFormat(request_.optionsKey, fullPage_);
      LoadContactSheetFormat(request_.optionsKey, false, &fullPage_.iMeasurementUnit,
                             contactSheet_);
      break;
    case kModeFullPage:
      LoadFullPageFormat(request_.optionsKey, fullPage_);
      break;
    default:
      LoadContactSheetFormat(request_.optionsKey, mode_ == kModeToFile, nullptr, contactSheet_);
      break;
  }
}

// Builds the pages the mode needs and returns false at the first that cannot be made, upon which
// OnInitDialog ends the dialog. Both format pages are made in every mode, while the printer and
// page setup pages exist only for printing and the output page only for files. The pointers of the
// others stay null, so code shared by the modes tests them.
bool CPrintDlg::CreateChildPages() {
  auto* host = GetDlgItem<ui::PageHost>(IDC_PRINT_FORMAT_HOST);
  auto* right = GetDlgItem<ui::TabCtrl>(IDC_PRINT_RIGHT_TABS);
  auto* left = GetDlgItem<ui::TabCtrl>(IDC_PRINT_LEFT_TABS);
  if (!host || !right || !left) return false;
  fullPageDlg_ = std::make_unique<CFullPageFormatDlg>(*this);
  contactSheetDlg_ = std::make_unique<CContactSheetFormatDlg>(*this);
  if (host->AddPage(fullPageDlg_.get()) < 0 || host->AddPage(contactSheetDlg_.get()) < 0)
    return false;
  if (mode_ != kModeToFile) {
    right->InsertItem(0, resources::LoadString(kStringPrinterTab));
    right->InsertItem(1, resources::LoadString(kStringPageTab));
    pageDlg_ = std::make_unique<CPageSettingsDlg>(*this);
    printerDlg_ = std::make_unique<CPrinterSettingsDlg>(*this);
    for (ui::Dialog* page :
         {static_cast<ui::Dialog*>(pageDlg_.get()), static_cast<ui::Dialog*>(printerDlg_.get())}) {
      if (!page->Create(right->DisplayArea())) return false;
      right->AddToDisplayArea(page);
      page->hide();
    }
    if (IsInteractive()) printerDlg_->show();
  } else {
    // The folder of the first item is kept as the output folder; with no items it is left as it
    // was.
    if (!items_.empty())
      outputFolder_ = std::filesystem::path(items_.front()->GetPath()).parent_path().string();
    right->InsertItem(0, resources::LoadString(kStringOutputTab));
    outputDlg_ = std::make_unique<CContactSheetOutputDlg>(*this);
    if (!outputDlg_->Create(right->DisplayArea())) return false;
    right->AddToDisplayArea(outputDlg_.get());
    if (IsInteractive()) outputDlg_->show();
  }
  right->SetCurSel(0);
  left->InsertItem(0, resources::LoadString(kStringCaptionTab));
  left->InsertItem(1, resources::LoadString(kStringHeaderTab));
  left->InsertItem(2, resources::LoadString(kStringFooterTab));
  // The three band pages are made in every mode, since StartLayout refuses to run without all of
  // them.
  for (int index = 0; index < 3; ++index) {
    bandDlgs_[index] = std::make_unique<CHeaderFooterDlg>(*this, index);
    if (!bandDlgs_[index]->Create(left->DisplayArea())) return false;
    left->AddToDisplayArea(bandDlgs_[index].get());
    bandDlgs_[index]->setVisible(IsInteractive() && index == 2);
  }
  left->SetCurSel(0);
  return true;
}

// Brings the controls into the state the mode calls for. A mode with a single layout hides the
// radio buttons, and the file mode also hides the units.
void CPrintDlg::ApplyMode() {
  switch (mode_) {
    case kModeBoth: {
      foundation::RegKey key;
      key.OpenRead(platform::HKEY_CURRENT_USER, request_.optionsKey.c_str());
      int stored = static_cast<int>(key.GetDWORD(kCurPrintFormat, kLayoutFullPage));
      // The stored number may be missing or come from elsewhere; anything but the two printable
      // layouts falls back to full pages.
      if (stored != kLayoutFullPage && stored != kLayoutContactSheet) stored = kLayoutFullPage;
      CheckRadioButton(IDC_PRINT_FULL_PAGE, IDC_PRINT_CONTACT_SHEET,
                       stored == kLayoutFullPage ? IDC_PRINT_FULL_PAGE : IDC_PRINT_CONTACT_SHEET);
      SelectLayout(stored);
      break;
    }
    case kModeFullPage:
      for (UINT id : {IDC_PRINT_LAYOUT_LABEL, IDC_PRINT_FULL_PAGE, IDC_PRINT_CONTACT_SHEET})
        ShowDlgItem(id, false);
      SelectLayout(kLayoutFullPage);
      break;
    case kModeContactSheet:
      for (UINT id : {IDC_PRINT_LAYOUT_LABEL, IDC_PRINT_FULL_PAGE, IDC_PRINT_CONTACT_SHEET})
        ShowDlgItem(id, false);
      SelectLayout(kLayoutContactSheet);
      break;
    default:
      for (UINT id : {IDC_PRINT_LAYOUT_LABEL, IDC_PRINT_FULL_PAGE, IDC_PRINT_CONTACT_SHEET,
                      IDC_PRINT_UNITS, IDC_PRINT_UNITS_LABEL})
        ShowDlgItem(id, false);
      // The file mode sets its layout here without SelectLayout, so the title is still to be set;
      // OnInitDialog does that after ApplyMode returns.
      layout_ = kLayoutToFile;
      GetDlgItem<ui::PageHost>(IDC_PRINT_FORMAT_HOST)->SetActivePage(contactSheetDlg_.get());
      contactSheetDlg_->Refresh();
      break;
  }
}

// The title follows the current layout, not the mode, so SelectLayout calls this after a switch.
// For files the main button reads as a plain confirmation, since nothing goes to a printer.
void CPrintDlg::SetTitle() {
  const UINT title = layout_ == kLayoutFullPage       ? kStringPrint
                     : layout_ == kLayoutContactSheet ? kStringPrintContactSheet
                                                      : kStringCreateContactSheet;
  setWindowTitle(
      QString::fromStdString(request_.productName + " - " + resources::LoadString(title)));
  if (layout_ == kLayoutToFile) SetDlgItemText(IDC_PRINT_PRINT, resources::LoadString(kStringOk));
}

// ---------------------------------------------------------------- layouts

void CPrintDlg::SelectLayout(int layout) {
  // kLayoutFromRadios stands for whatever the radio buttons show; it is turned into a real layout
  // before anything is stored.
  if (layout == kLayoutFromRadios)
    layout = IsDlgButtonChecked(IDC_PRINT_CONTACT_SHEET) ? kLayoutContactSheet : kLayoutFullPage;
  // Filling the controls below can send change notices that would end in StartLayout. With the
  // flag down they have no effect, and a caller that wants a new layout starts it after this
  // method returns.
  initialised_ = false;
  layout_ = layout;
  auto* host = GetDlgItem<ui::PageHost>(IDC_PRINT_FORMAT_HOST);
  LONG unit = 0;
  if (layout == kLayoutFullPage) {
    unit = fullPage_.iMeasurementUnit;
    host->SetActivePage(fullPageDlg_.get());
  } else {
    unit = contactSheet_.iMeasurementUnit;
    host->SetActivePage(contactSheetDlg_.get());
  }
  // Unit 1 is millimetres, the second entry of the list. Only this factor differs between the
  // units: half an inch times 25.4 is shown as 12.7, and the file layout stays at 1.0.
  displayFactor_ = layout != kLayoutToFile && unit == 1 ? 25.4 : 1.0;
  if (layout != kLayoutFullPage) contactSheetDlg_->Refresh();
  RefreshPages();
  if (layout != kLayoutToFile)
    GetDlgItem<ui::ComboBox>(IDC_PRINT_UNITS)->SetCurSel(unit == 1 ? 1 : 0);
  SetTitle();
  initialised_ = true;
}

// Fills the controls of the pages that exist. The casts to the common base let pages of different
// types share one loop, and those the mode did not create are null and skipped.
void CPrintDlg::RefreshPages() {
  for (CPrintChildPage* page : {static_cast<CPrintChildPage*>(pageDlg_.get()),
                                static_cast<CPrintChildPage*>(printerDlg_.get()),
                                static_cast<CPrintChildPage*>(outputDlg_.get())})
    if (page) page->Refresh();
  for (auto& band : bandDlgs_)
    if (band) band->Refresh();
}

void CPrintDlg::StartLayout() {
  // The job reads the pages until it ends; a new layout waits for it.
  if (!initialised_ || jobRunning_) return;
  // Notices from controls can arrive before the dialog has all its pages, and such a call is
  // dropped. The file layout needs the output page and the bands; the printed ones need their
  // format page, the printer and page setup pages and the bands.
  const bool pagesExist =
      (layout_ == kLayoutToFile
           ? outputDlg_ != nullptr
           : (layout_ == kLayoutFullPage ? fullPageDlg_ != nullptr : contactSheetDlg_ != nullptr) &&
                 printerDlg_ && pageDlg_) &&
      bandDlgs_[0] && bandDlgs_[1] && bandDlgs_[2];
  // Both workers must be gone before the table is cleared below: the layout writes pages and the
  // decoder reads their cells. If either does not stop in time, the old layout stays and nothing
  // new is started.
  if (!pagesExist || !StopLayout() || !StopPreviewDecode() || layoutRunning_) return;
  // The number marks this layout's messages. OnPageReady and OnLayoutDone drop those with an older
  // number, which may still be in the queue.
  ++layoutsStarted_;
  layoutCancel_ = false;
  pages_.Clear();
  overflow_ = false;
  // The worker gets a copy of the formats and measures, so controls changed during the layout do
  // not alter what it reads.
  layoutRequest_ = MakeLayoutRequest();
  if (layout_ == kLayoutFullPage && pageDlg_) pageDlg_->EnableAspectControls(fullPage_.nSize != 1);
  // Stays off until UpdatePageNavigation finds finished pages to print.
  EnableDlgItem(IDC_PRINT_PRINT, false);
  // Raised before the worker can run, because RunLayout lowers it at the end; the other way round
  // a quick layout could leave it raised for good.
  layoutRunning_ = true;
  layoutThread_ = foundation::ThreadLib::CreateThread(&CPrintDlg::LayoutThread, this, 1);
  if (!layoutThread_) {
    // No thread to be had: the layout runs here; its message still arrives through the queue.
    RunLayout();
    return;
  }
  // Name and priority are set before the thread is resumed, so they hold from its first step.
  foundation::ThreadLib::SetThreadName(layoutThread_, "PrintLayout");
  foundation::ThreadLib::SetPriority(layoutThread_, kBelowNormalPriority);
  foundation::ThreadLib::ResumeThread(layoutThread_);
}

// Gathers everything Paginate needs into one record on the GUI thread. The images go in as plain
// pointers, which stay valid because images_ keeps hold of them.
LayoutRequest CPrintDlg::MakeLayoutRequest() {
  LayoutRequest r;
  r.layout = layout_;
  r.page = pageMetrics_;
  // A sheet written to files has no printer, so its page size comes from the format; the remaining
  // metrics are taken over as they are.
  if (r.layout == LayoutRequest::kLayoutToFile) {
    r.page.width = contactSheet_.siOutputPage.cx;
    r.page.height = contactSheet_.siOutputPage.cy;
  }
  r.full = fullPage_;
  r.sheet = contactSheet_;
  for (const auto& image : images_) r.images.push_back(image.get());
  r.timesEachImage = layout_ == kLayoutFullPage ? timesEachImage_ : 1;
  r.scale = request_.scale;
  r.selection = {request_.selectionLeft, request_.selectionTop, request_.selectionRight,
                 request_.selectionBottom};
  // A selection without width or height, as when nothing is selected, counts as none.
  r.hasSelection = r.selection.Width() > 0 && r.selection.Height() > 0;
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    r.screenDpi = static_cast<int>(screen->logicalDotsPerInchY());
  // The call gives the height first and the width second.
  if (fullPageDlg_ && fullPage_.nSize == kSizeCustom)
    fullPageDlg_->GetSelectedSize(r.customSize.height, r.customSize.width);
  // currentPage_ is 0 while there is no page to show, but pages are counted from 1.
  r.previewPage = std::max(currentPage_, 1);
  // Both formats share the TextBands base; the cast gives the two branches a common type, so one
  // piece of code serves both layouts.
  const TextBands& bands =
      layout_ == kLayoutFullPage ? static_cast<const TextBands&>(fullPage_) : contactSheet_;
  if (bands.fUseCaption && !bands.strCaptionText.empty()) {
    // The items are read here, on the dialog's thread; the layout only places the texts.
    const CMetadataManager* manager = MetadataManagerOf(hub_);
    std::string date, time;
    if (hub_) {
      hub_->GetCustomDateFormat(date);
      hub_->GetCustomTimeFormat(time);
    }
    // One caption is added per image, in the order of the images, so the same index finds both.
    // The template is expanded from the item's metadata when there is a manager and an item at
    // that index, and is otherwise used unexpanded.
    for (std::size_t i = 0; i < images_.size(); ++i) {
      std::string out;
      if (manager && i < items_.size()) {
        const DirEntryRefCountPtr& item = items_[i];
        const auto read = [&item](int group, int code, MetadataValue& value) {
          return item->GetFieldValue(group, code, value, 1);
        };
        CMetadataUtility::ExpandMetadataTemplate(*manager, bands.strCaptionText, out, read, nullptr,
                                                 false, hub_->IsCustomDateFormatSelected(), date,
                                                 time);
      } else {
        out = bands.strCaptionText;
      }
      r.captions.push_back(std::move(out));
    }
  }
  return r;
}

int CPrintDlg::LayoutThread(void* dialog) {
  static_cast<CPrintDlg*>(dialog)->RunLayout();
  return 0;
}

// Runs on the layout thread, or on the GUI thread when none could be made. It touches no widgets;
// what it has to say goes through PostMessage, so the handlers work the same in both cases.
void CPrintDlg::RunLayout() {
  // StartLayout raises the count only after an earlier worker has stopped, so the number read here
  // is this layout's own.
  const int generation = layoutsStarted_;
  layoutRequest_.cancel = &layoutCancel_;
  layoutRequest_.pageReady = [this, generation] {
    PostMessage(WM_PRINT_PAGE_READY, static_cast<WPARAM>(generation), 0);
  };
  Paginate(layoutRequest_, pages_, layoutMetrics_);
  // The request lives on for the preview and the job, which have no use for a callback belonging
  // to this run.
  layoutRequest_.pageReady = nullptr;
  // Lowered before the message is posted, so that OnLayoutDone finds the layout finished. When the
  // layout ran without a thread this is the only place that lowers it, as StopLayout then returns
  // at once.
  layoutRunning_ = false;
  PostMessage(WM_PRINT_LAYOUT_DONE, static_cast<WPARAM>(generation), 0);
}

// Asks the layout to stop and waits for it; true means that no layout thread is left. On false the
// thread may still be writing pages_, so callers must leave the table alone. The handle is kept in
// that case and a later call can try again. For a thread that has already finished, this just
// collects it.
bool CPrintDlg::StopLayout() {
  if (!layoutThread_) return true;
  layoutCancel_ = true;
  if (!foundation::ThreadLib::WaitForThreadExit(layoutThread_, kWorkerWaitMs)) {
    QApplication::beep();
    return false;
  }
  layoutThread_ = 0;
  layoutRunning_ = false;
  return true;
}

// Follows the same contract as StopLayout. The decoder looks at the flag between cells, so a
// picture it has begun is finished first and the wait can last as long as that one decode.
bool CPrintDlg::StopPreviewDecode() {
  if (!decodeThread_) return true;
  decodeCancel_ = true;
  if (!foundation::ThreadLib::WaitForThreadExit(decodeThread_, kWorkerWaitMs)) {
    QApplication::beep();
    return false;
  }
  decodeThread_ = 0;
  decodeRunning_ = false;
  return true;
}

// Restarts the decoder for the page on show. Starting over is cheap, since cells that already hold
// a large enough picture are passed over by RunPreviewDecode.
void CPrintDlg::StartPreviewDecode() {
  if (!IsInteractive() || !StopPreviewDecode() || decodeRunning_) return;
  // While the layout runs, its newest page may still be filling. Page 1 is decoded once the count
  // has reached 2, which shows that the layout has moved on.
  if (layoutRunning_ && currentPage_ >= pages_.Count()) return;
  if (!pages_.Get(std::max(currentPage_, 1))) return;
  decodeCancel_ = false;
  decodeRunning_ = true;
  // Page number, rectangle and colours are copied for the worker, so paging, resizing or new
  // colour settings on the GUI thread do not change them under it.
  decodePage_ = std::max(currentPage_, 1);
  decodePreview_ = PreviewRect();
  decodeColors_ = previewColors_;
  decodeThread_ = foundation::ThreadLib::CreateThread(&CPrintDlg::DecodeThread, this, 1);
  // With no thread the pictures are decoded right here and the dialog waits; their messages still
  // go through the queue.
  if (!decodeThread_) {
    RunPreviewDecode();
    return;
  }
  foundation::ThreadLib::SetThreadName(decodeThread_, "PrintPreviewDecode");
  foundation::ThreadLib::SetPriority(decodeThread_, kLowestPriority);
  foundation::ThreadLib::ResumeThread(decodeThread_);
}

// Needed when the look of the pictures changes but not their size: the decoder would otherwise
// keep the ones it finds large enough. The pages are not walked while a layout is still adding to
// them.
void CPrintDlg::RedecodePreview() {
  if (!StopPreviewDecode()) return;
  if (!layoutRunning_)
    for (int n = 1; n <= pages_.Count(); ++n)
      for (const PrintCell& cell : pages_.Get(n)->cells) cell.preview->Set(nullptr);
  StartPreviewDecode();
}

int CPrintDlg::DecodeThread(void* dialog) {
  static_cast<CPrintDlg*>(dialog)->RunPreviewDecode();
  return 0;
}

// Gives each cell of one page a picture of about the size it has in the preview. It reads the
// copies made by StartPreviewDecode together with layoutRequest_ and pages_, which is why a new
// layout has to stop it first.
void CPrintDlg::RunPreviewDecode() {
  const PrintPage* page = pages_.Get(decodePage_);
  const QRect& preview = decodePreview_;
  const LayoutRequest& r = layoutRequest_;
  // Each printed layout has a gamma of its own that counts only when switched on; files are
  // previewed with 1.0.
  const double gamma = r.layout == kLayoutFullPage && r.full.fGamma        ? r.full.gamma
                       : r.layout == kLayoutContactSheet && r.sheet.fGamma ? r.sheet.gamma
                                                                           : 1.0;
  // Keeps the divisions below defined for a page that has no size yet.
  const int pageWidth = std::max(r.page.width, 1), pageHeight = std::max(r.page.height, 1);
  for (std::size_t i = 0; page && i < page->cells.size(); ++i) {
    // A request to stop takes effect here, between two pictures.
    if (decodeCancel_) break;
    const PrintCell& cell = page->cells[i];
    // Converts the cell from page units to preview pixels: a cell 1200 wide on a page 2400 wide,
    // shown 300 wide, needs 150 pixels. The lower bound of 1 keeps tiny cells decodable.
    int wantW = std::max(1, cell.width * preview.width() / pageWidth);
    int wantH = std::max(1, cell.height * preview.height() / pageHeight);
    if (r.layout == kLayoutFullPage) {
      // The cell has the measures of the turned picture, but the file is decoded unturned, so
      // width and height change places, and so do the preview's limits on them.
      if (cell.rotated) {
        std::swap(wantW, wantH);
        wantW = std::min(wantW, preview.height());
        wantH = std::min(wantH, preview.width());
      } else {
        wantW = std::min(wantW, preview.width());
        wantH = std::min(wantH, preview.height());
      }
    }
    // A picture within one pixel of the wanted longer side is good enough: 149 serves for 150. The
    // message is posted all the same, so the preview is painted with it.
    if (std::shared_ptr<const QImage> had = cell.preview->Get();
        had && std::max(had->width(), had->height()) >= std::max(wantW, wantH) - 1) {
      PostMessage(WM_PRINT_CELL_DECODED, static_cast<WPARAM>(i), 0);
      continue;
    }
    // A file is decoded by an image of the decoder's own, so that no other thread's image
    // changes under it; a picture only in memory gives what it has decoded already.
    QImage picture;
    const std::string path = cell.image ? cell.image->GetFilePath() : std::string();
    if (!path.empty()) {
      picture =
          DecodePreviewPicture(path, cell.pageIndex, wantW, wantH, gamma, decodeColors_.get());
    } else if (cell.image && !layoutRunning_ && cell.image->IsPageDecoded(cell.pageIndex)) {
      // The storage has its rows bottom up, hence the vertical flip, which also makes a copy of
      // the rows. Such pictures are matched without a source image, so they count as sRGB.
      if (imaging::HBITMAP bitmap = cell.image->GetPageBitmap(cell.pageIndex))
        picture = imaging::StorageImage(bitmap).mirrored(false, true);
      if (decodeColors_) decodeColors_->Match(picture, nullptr);
    }
    // A picture that cannot be had leaves the cell as it was, and the remaining cells are still
    // tried.
    if (picture.isNull()) continue;
    // The cell receives a finished, constant picture in one step. Whoever took the earlier one
    // from Get can go on using it, because it is shared.
    cell.preview->Set(std::make_shared<const QImage>(std::move(picture)));
    PostMessage(WM_PRINT_CELL_DECODED, static_cast<WPARAM>(i), 0);
  }
  decodeRunning_ = false;
}

void CPrintDlg::SetPageMetrics(const PageMetrics& metrics) {
  pageMetrics_ = metrics;
  StartLayout();
}

// Measures the group box for the sheet, leaving 20 pixels at the top for its title and 40 at the
// bottom for the buttons. The page size is that of the latest layout request, so the shape fits
// the pages on show. Without a usable size it returns a single pixel, which keeps callers free of
// empty rectangles.
QRect CPrintDlg::PreviewRect() const {
  const QWidget* group = GetDlgItem(IDC_PRINT_PREVIEW);
  const QRect inside = group ? group->contentsRect().adjusted(8, 20, -8, -40) : QRect();
  const PageMetrics& page = layoutRequest_.page;
  if (inside.width() <= 0 || inside.height() <= 0 || page.width <= 0 || page.height <= 0)
    return QRect(0, 0, 1, 1);
  // The whole sheet, as large as fits, in the middle.
  const double scale =
      std::min(double(inside.width()) / page.width, double(inside.height()) / page.height);
  // The smaller of the two scales makes both sides fit. In a space of 400 x 300 a page of 2000 x
  // 3000 gets min(0.2, 0.1) = 0.1, so it is 200 x 300 with 100 pixels free on either side.
  const QSize size(std::max(1, int(page.width * scale)), std::max(1, int(page.height * scale)));
  return QRect(inside.left() + (inside.width() - size.width()) / 2,
               inside.top() + (inside.height() - size.height()) / 2, size.width(), size.height());
}

// Keeps the frame and background pictures ready between paints and decodes again when the file
// name changes, ignoring upper and lower case.
void CPrintDlg::UpdateSheetPictures() {
  const ContactSheetFormat& f = layoutRequest_.sheet;
  const auto refresh = [](const std::string& path, std::string& cached, QImage& image, int width,
                          int height) {
    if (QString::fromStdString(path).compare(QString::fromStdString(cached), Qt::CaseInsensitive) ==
        0)
      return;
    // Noted before decoding, so that a file that fails is not tried again at every paint.
    cached = path;
    // A picture that cannot be decoded leaves the solid colour in its place.
    image = path.empty()
                ? QImage()
                : DecodePreviewPicture(path, 0, std::max(width, 1), std::max(height, 1), 1.0);
  };
  refresh(f.strFrameImageFN, framePath_, frameImage_, f.siThumbFrame.cx, f.siThumbFrame.cy);
  refresh(f.strBkgndImageFN, backgroundPath_, backgroundImage_, layoutRequest_.page.width,
          layoutRequest_.page.height);
}

// Draws the current page into an image. The source record points into the dialog's own members, so
// it is good only as long as they stay unchanged.
QImage CPrintDlg::RenderPreview(QSize size) const {
  RenderSource source;
  source.frameImage = &frameImage_;
  source.backgroundImage = &backgroundImage_;
  source.request = &layoutRequest_;
  source.metrics = &layoutMetrics_;
  source.pages = &pages_;
  source.layoutRunning = layoutRunning_;
  source.layoutDone = firstLayoutDone_;
  source.preview = true;
  // Until the layout has delivered its first page there is nothing to draw but a white sheet.
  // Growing the size to at least 1 x 1 keeps the image from being null.
  if (layoutRunning_ && pages_.Count() == 0) {
    QImage blank(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    blank.fill(Qt::white);
    return blank;
  }
  return RenderPreviewPage(source, std::max(currentPage_, 1), size);
}

void CPrintDlg::PaintPreview() {
  QWidget* group = GetDlgItem(IDC_PRINT_PREVIEW);
  // While a job prints, the pages are its own: the preview shows nothing.
  if (!initialised_ || !group || jobRunning_) return;
  QPainter painter(group);
  const QRect rect = PreviewRect();
  // When the layout does not fit, a message in the button's font takes the place of the sheet.
  if (overflow_) {
    painter.fillRect(rect, Qt::white);
    if (QWidget* print = GetDlgItem(IDC_PRINT_PRINT)) painter.setFont(print->font());
    painter.setPen(Qt::black);
    painter.drawText(rect, Qt::AlignCenter | Qt::TextWordWrap,
                     QString::fromStdString(resources::LoadString(kStringNotValid)));
    return;
  }
  // The layout may still be changing the sheet's measures in layoutRequest_, so the frame and
  // background wait until it has finished.
  if (layout_ != kLayoutFullPage && !layoutRunning_) UpdateSheetPictures();
  painter.drawImage(rect.topLeft(), RenderPreview(rect.size()));
}

// Lets the group box paint itself and then adds the sheet. The filter is taken off while the event
// is sent again, as it would otherwise catch its own event without end, and goes back on
// afterwards. Returning true stops Qt from delivering the event a second time.
bool CPrintDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Paint && watched == GetDlgItem(IDC_PRINT_PREVIEW)) {
    // The group box draws its frame and title first; the sheet goes on top.
    static_cast<QWidget*>(watched)->removeEventFilter(this);
    QApplication::sendEvent(watched, event);
    watched->installEventFilter(this);
    PaintPreview();
    return true;
  }
  return ui::Dialog::eventFilter(watched, event);
}

// Takes over a printer chosen on the printer page. A temporary QPrinter with these settings
// supplies the page measures, and the settings also go into the full-page record, to be stored
// with it. An empty name changes nothing.
void CPrintDlg::SetPrinter(const PrinterSettings& settings, const std::string& deviceName) {
  if (deviceName.empty()) return;
  printer_ = settings;
  printer_.printerName = deviceName;
  QPrinter printer(QPrinter::HighResolution);
  ApplyPrinterSettings(printer_, printer);
  pageMetrics_ = PageMetricsOf(printer);
  fullPage_.LastDevMode = printer_;
  fullPage_.hasLastDevMode = true;
  // The hidden dialog leaves the first layout to its timer.
  if (IsInteractive()) StartLayout();
}

// Gives the file sheet the metrics of a device with 100 dots per inch and no unprintable border,
// so 800 pixels count as 8 inches.
void CPrintDlg::SetOutputPage() {
  pageMetrics_.width = contactSheet_.siOutputPage.cx;
  pageMetrics_.height = contactSheet_.siOutputPage.cy;
  pageMetrics_.dpiX = pageMetrics_.dpiY = 100;
  pageMetrics_.offsetX = pageMetrics_.offsetY = 0;
  StartLayout();
}

// Settles the page number and sets the buttons and page text to match. It runs after a layout and
// after each navigation click, so those handlers need no range checks. Without pages, or when the
// layout does not fit, the number is 0 and printing is off.
void CPrintDlg::UpdatePageNavigation() {
  const UINT navigation[] = {IDC_PRINT_FIRST, IDC_PRINT_PREV, IDC_PRINT_NEXT, IDC_PRINT_LAST};
  const int count = PageCount();
  if (overflow_) {
    for (UINT id : navigation) EnableDlgItem(id, false);
    EnableDlgItem(IDC_PRINT_PRINT, false);
    currentPage_ = 0;
  } else if (count > 0) {
    // The page number is settled before the decoder starts: it reads it.
    currentPage_ = std::clamp(currentPage_, 1, count);
    StartPreviewDecode();
    // All four are enabled first and the useless ones switched off after, so a single page, being
    // first and last at once, ends with all four off.
    for (UINT id : navigation) EnableDlgItem(id, true);
    if (currentPage_ == 1) {
      EnableDlgItem(IDC_PRINT_FIRST, false);
      EnableDlgItem(IDC_PRINT_PREV, false);
    }
    if (currentPage_ == count) {
      EnableDlgItem(IDC_PRINT_NEXT, false);
      EnableDlgItem(IDC_PRINT_LAST, false);
    }
    // The files need both names, whether or not the map is wanted.
    EnableDlgItem(IDC_PRINT_PRINT,
                  layout_ != kLayoutToFile || (outputDlg_ && !outputDlg_->OutputPath().empty() &&
                                               !outputDlg_->ImageMapPath().empty()));
  } else {
    for (UINT id : navigation) EnableDlgItem(id, false);
    EnableDlgItem(IDC_PRINT_PRINT, false);
    currentPage_ = 0;
  }
  char text[96];
  // The resource text is the format and must take two whole numbers, the page and the count; a
  // text longer than the buffer is cut.
  std::snprintf(text, sizeof text, resources::LoadString(kStringPageText).c_str(), currentPage_,
                overflow_ ? 0 : count);
  SetDlgItemText(IDC_PRINT_PAGE_TEXT, text);
}

void CPrintDlg::OnFirst() {
  currentPage_ = 1;
  UpdatePageNavigation();
  if (QWidget* preview = GetDlgItem(IDC_PRINT_PREVIEW)) preview->update();
}
// The number may leave its range for a moment: from page 1 it becomes 0, and UpdatePageNavigation
// brings it back to 1 before the decoder reads it.
void CPrintDlg::OnPrevious() {
  --currentPage_;
  UpdatePageNavigation();
  if (QWidget* preview = GetDlgItem(IDC_PRINT_PREVIEW)) preview->update();
}
void CPrintDlg::OnNext() {
  ++currentPage_;
  UpdatePageNavigation();
  if (QWidget* preview = GetDlgItem(IDC_PRINT_PREVIEW)) preview->update();
}
void CPrintDlg::OnLast() {
  currentPage_ = PageCount();
  UpdatePageNavigation();
  if (QWidget* preview = GetDlgItem(IDC_PRINT_PREVIEW)) preview->update();
}

bool CPrintDlg::HasInvalidNumberChars(const std::string& text) const {
  return print::HasInvalidNumberChars(text, decimal_);
}

// Lets the owner window change the colour settings. The record is on the stack, which works
// because SendMessage returns only after the owner has dealt with it; a posted message would find
// it gone. The fields are then copied back, and they are unchanged if the owner is not a
// ui::Window.
void CPrintDlg::ShowColorSettings() {
  if (!request_.owner) return;
  ColorProfileRecord record;
  record.enabled = request_.colorManaged;
  record.proofing = request_.proofing;
  record.intent = request_.intent;
  record.monitorProfile = request_.monitorProfile;
  record.proofProfile = request_.proofProfile;
  record.printerProfile = request_.printerProfile;
  if (auto* owner = dynamic_cast<ui::Window*>(request_.owner))
    owner->SendMessage(WM_COLOR_PROFILE_CHANGED, reinterpret_cast<WPARAM>(this),
                       reinterpret_cast<LPARAM>(&record));
  request_.colorManaged = record.enabled;
  request_.proofing = record.proofing;
  request_.monitorProfile = record.monitorProfile;
  request_.proofProfile = record.proofProfile;
  request_.printerProfile = record.printerProfile;
  request_.intent = record.intent;
  // The preview shows the pictures matched as the new settings say.
  if (StopPreviewDecode()) {
    // Made anew because a PictureColors takes its settings when it is constructed. RedecodePreview
    // then drops the pictures matched the old way.
    previewColors_ = std::make_shared<const PictureColors>(request_, ColorDevice::kScreen);
    RedecodePreview();
  }
  activateWindow();
}

// ---------------------------------------------------------------- messages

void CPrintDlg::OnTimer(UINT id) {
  // The timer serves for the first layout alone. It keeps ticking until the needed pages exist and
  // is then stopped, so later layouts come from changes to the settings.
  if (id != kFirstLayoutTimer || !initialised_) return;
  const bool pagesExist =
      (layout_ == kLayoutFullPage ? fullPageDlg_ != nullptr : contactSheetDlg_ != nullptr) &&
      bandDlgs_[0] && bandDlgs_[1] && bandDlgs_[2];
  if (!pagesExist) return;
  KillTimer(kFirstLayoutTimer);
  StartLayout();
}

// Comes while the layout is still working, so the first pages can be seen before a long job is
// fully laid out.
LRESULT CPrintDlg::OnPageReady(WPARAM generation, LPARAM) {
  if (static_cast<int>(generation) != layoutsStarted_) return 0;
  if (IsInteractive()) {
    if (QWidget* preview = GetDlgItem(IDC_PRINT_PREVIEW)) preview->update();
    update();
    StartPreviewDecode();
  }
  return 0;
}

LRESULT CPrintDlg::OnLayoutDone(WPARAM generation, LPARAM) {
  // A cancelled layout's message may come after a new one started: only the last one counts.
  if (static_cast<int>(generation) != layoutsStarted_) return 0;
  // The thread posts its message just before it ends; this waits for the end and clears the handle
  // before the results are read.
  StopLayout();
  overflow_ = layoutMetrics_.overflow;
  if (overflow_) QApplication::beep();
  // Both sheet layouts may have their grid and sizes adjusted by Paginate, which works on the
  // request's copy. Copying the results back makes the saved format and the next request start
  // from them.
  if (layout_ != kLayoutFullPage) {
    // The grid the layout worked out is the format's from now on.
    const ContactSheetFormat& laid = layoutRequest_.sheet;
    contactSheet_.iMaxColumns = laid.iMaxColumns;
    contactSheet_.iMaxRows = laid.iMaxRows;
    contactSheet_.iThumbColumns = laid.iThumbColumns;
    contactSheet_.iThumbRows = laid.iThumbRows;
    contactSheet_.siThumbFrame = laid.siThumbFrame;
    contactSheet_.siThumbnail = laid.siThumbnail;
    contactSheet_.CaptionHeight = laid.CaptionHeight;
    contactSheet_.CaptionBelow = laid.CaptionBelow;
    if ((layoutMetrics_.columnsChanged || layoutMetrics_.rowsChanged) && contactSheetDlg_ &&
        IsInteractive()) {
      // The old value is put back rather than true, so an outer step that holds layouts off keeps
      // doing so.
      const bool was = initialised_;
      initialised_ = false;  // the page's own refresh must not start another layout
      contactSheetDlg_->Refresh();
      initialised_ = was;
    }
  }
  if (printerDlg_) printerDlg_->SetPageRange(1, PageCount(), false);
  if (!firstLayoutDone_ && IsInteractive()) activateWindow();
  firstLayoutDone_ = true;
  // The hidden dialog has no one to press the button, so its first finished layout leads straight
  // to the job. If that cannot start, OnOK ends the dialog.
  if (!IsInteractive()) {
    OnOK();
    return 0;
  }
  // Comes before the repaint because it settles the page number that painting uses.
  UpdatePageNavigation();
  if (QWidget* preview = GetDlgItem(IDC_PRINT_PREVIEW)) preview->update();
  StartPreviewDecode();
  return 0;
}

// The whole preview is marked for painting whichever cell it was. Qt merges such requests, so a
// page of many cells does not cause a full paint for each one.
LRESULT CPrintDlg::OnCellDecoded(WPARAM, LPARAM) {
  if (QWidget* preview = GetDlgItem(IDC_PRINT_PREVIEW)) preview->update();
  return 0;
}

// The help file is looked for next to the program. With no file name set, or no such file, the
// click does nothing; the error code keeps the check from throwing.
LRESULT CPrintDlg::OnLinkNotify(WPARAM, LPARAM) {
  if (toolsHelpFile_.empty()) return 0;
  const std::string path =
      (std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) / toolsHelpFile_)
          .string();
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) ui::HtmlHelp(this, path, ui::HH_DISPLAY_TOPIC, 0);
  return 0;
}

// Looks up the control's topic in the id pairs. The return value 1 marks the request as dealt with
// even when no control came with it.
LRESULT CPrintDlg::OnHelpRequest(WPARAM, LPARAM info) {
  const auto* help = reinterpret_cast<const ui::HELPINFO*>(info);
  if (help && help->item) {
    const std::vector<DWORD> ids(std::begin(kHelpIds), std::end(kHelpIds));
    ui::ShowControlHelp(help->item, helpPath_, ui::HH_TP_HELP_WM_HELP, ids, this);
  }
  return 1;
}

void CPrintDlg::OnHelpButton() {
  ui::HtmlHelp(this, helpPath_, ui::HH_HELP_CONTEXT,
               layout_ == kLayoutToFile ? kHelpContactSheetFiles : kHelpPrint);
}

// A running job still reads layout_ and the pages, so a click has no effect then. Otherwise the
// workers are stopped, the controls switched and, since SelectLayout holds layouts back, the new
// one is started here.
void CPrintDlg::OnLayoutRadio() {
  if (jobRunning_) return;
  const int chosen =
      IsDlgButtonChecked(IDC_PRINT_CONTACT_SHEET) ? kLayoutContactSheet : kLayoutFullPage;
  if (chosen == layout_) return;
  if (!StopLayout() || !StopPreviewDecode()) return;
  SelectLayout(chosen);
  StartLayout();
}

// Changes how lengths are shown, not what they are: the record keeps its values, only the factor
// and the fields are renewed, and no new layout is needed.
void CPrintDlg::OnUnitsChanged() {
  if (layout_ != kLayoutFullPage && layout_ != kLayoutContactSheet) return;
  const LONG chosen = GetDlgItem<ui::ComboBox>(IDC_PRINT_UNITS)->GetCurSel() == 1 ? 1 : 0;
  // A reference to the unit of the current layout, so the two layouts can keep different units.
  LONG& unit =
      layout_ == kLayoutFullPage ? fullPage_.iMeasurementUnit : contactSheet_.iMeasurementUnit;
  if (chosen == unit) return;
  unit = chosen;
  displayFactor_ = chosen == 1 ? 25.4 : 1.0;
  if (pageDlg_) pageDlg_->Refresh();
  if (layout_ == kLayoutContactSheet) contactSheetDlg_->Refresh();
}

// Puts the current layout's record back to its defaults and stores it at once, so the reset holds
// even if the dialog is then cancelled. The flag keeps layouts away while the fields are filled,
// and a single one is started at the end. The other layout's record is left alone.
void CPrintDlg::OnReset() {
  initialised_ = false;
  if (layout_ == kLayoutFullPage) {
    FullPageFormat fresh;
    // The unit is the user's way of reading lengths rather than part of the format, so it survives
    // the reset.
    fresh.iMeasurementUnit = fullPage_.iMeasurementUnit;
    fullPage_.Assign(fresh);
    timesEachImage_ = 1;
    fullPageDlg_->Reload();
    fullPageDlg_->SelectKind(kSizeFitToPage);
    fullPageDlg_->StoreCustomSizes();
    SaveFullPageFormat(request_.optionsKey, fullPage_);
    SelectLayout(kLayoutFullPage);
  } else if (layout_ == kLayoutContactSheet) {
    ContactSheetFormat fresh;
    fresh.iMeasurementUnit = contactSheet_.iMeasurementUnit;
    contactSheet_.Assign(fresh);
    SaveContactSheetFormat(request_.optionsKey, false, contactSheet_);
    SelectLayout(kLayoutContactSheet);
    contactSheetDlg_->Refresh();
  } else {
    ContactSheetFormat fresh;
    // The file sheet has starting values of its own for frame and spacing, which replace those of
    // a fresh record.
    fresh.xFrameThickness = fresh.yFrameThickness = 10.0f;
    fresh.xThumbSpacing = fresh.yThumbSpacing = 10.0f;
    contactSheet_.Assign(fresh);
    SaveContactSheetFormat(request_.optionsKey, true, contactSheet_);
    RefreshPages();
    SetTitle();
    contactSheetDlg_->Refresh();
  }
  initialised_ = true;
  StartLayout();
}

// ---------------------------------------------------------------- closing

std::string CPrintDlg::PositionKey() const {
  // The file mode keeps its window place under a key of its own, so it does not disturb that of
  // the print dialog.
  return mode_ == kModeToFile ? request_.optionsKey + kOutputContactSheetKey : request_.optionsKey;
}

// Reads the stored place and makes it usable. With nothing stored, the rectangle starts from the
// whole work area and the maximised flag from true.
void CPrintDlg::LoadWindowPosition() {
  foundation::RegKey key;
  key.OpenRead(platform::HKEY_CURRENT_USER, PositionKey().c_str());
  const RECT work = WorkArea();
  RECT rect = work;
  DWORD size = 0;
  std::unique_ptr<BYTE[]> data = key.GetData(kDlgPosSize, &size);
  // Other lengths are ignored, as the value must be exactly four 32-bit numbers.
  if (data && size == sizeof(RECT)) {
    LONG v[4];
    // The numbers are stored lowest byte first and put together by hand, which does not depend on
    // the machine's byte order: 128, 2, 0, 0 gives 128 + 2 * 256 = 640.
    for (int i = 0; i < 4; ++i)
      v[i] = static_cast<LONG>(DWORD(data[i * 4]) | DWORD(data[i * 4 + 1]) << 8 |
                               DWORD(data[i * 4 + 2]) << 16 | DWORD(data[i * 4 + 3]) << 24);
    rect = {v[0], v[1], v[2], v[3]};
  }
  // A place that begins left of or above the origin, or is too small, is given up as a whole for
  // the smallest size at the corner.
  if (rect.left < 0 || rect.top < 0 || rect.Width() < kMinDialogWidth ||
      rect.Height() < kMinDialogHeight)
    rect = {0, 0, kMinDialogWidth, kMinDialogHeight};
  // Shortens a window stored on a larger screen to the present work area, though not below the
  // smallest size the dialog allows.
  rect.right = rect.left + std::min(rect.Width(), std::max<LONG>(work.Width(), kMinDialogWidth));
  rect.bottom = rect.top + std::min(rect.Height(), std::max<LONG>(work.Height(), kMinDialogHeight));
  savedRect_ = rect;
  maximised_ = key.GetDWORD(kIsMaximized, 1) != 0;
}

// Writes the rectangle in the byte order LoadWindowPosition expects, so the two must change
// together. The hidden dialog has no place worth keeping and leaves the stored one alone.
void CPrintDlg::SaveWindowPosition() {
  if (!IsInteractive()) return;
  foundation::RegKey key;
  key.Open(platform::HKEY_CURRENT_USER, PositionKey().c_str());
  const QRect frame = geometry();
  // Right and bottom are worked out from the width and height, since QRect::right() and bottom()
  // name the last pixel and the window would shrink by one with each opening.
  const LONG v[4] = {frame.left(), frame.top(), frame.left() + frame.width(),
                     frame.top() + frame.height()};
  BYTE bytes[16];
  for (int i = 0; i < 4; ++i)
    for (int b = 0; b < 4; ++b) bytes[i * 4 + b] = BYTE(static_cast<DWORD>(v[i]) >> (8 * b));
  key.SetBinary(kDlgPosSize, bytes, sizeof bytes);
  key.SetDWORD(kIsMaximized, isMaximized() ? 1 : 0);
}

// Stores what is kept even when the dialog is cancelled: the custom sizes, fetched from their page
// first, and the layout last used. The file layout is not stored, so it does not replace the
// choice between the two printed ones.
void CPrintDlg::SaveCustomFormatsAndLayout() {
  if (mode_ == kModeBoth || mode_ == kModeFullPage) {
    fullPageDlg_->StoreCustomSizes();
    SaveCustomFormats(request_.optionsKey, fullPage_.CustomFormats);
  }
  if (layout_ == kLayoutFullPage || layout_ == kLayoutContactSheet) {
    foundation::RegKey key;
    key.Open(platform::HKEY_CURRENT_USER, request_.optionsKey.c_str());
    key.SetDWORD(kCurPrintFormat, static_cast<DWORD>(layout_));
  }
}

void CPrintDlg::OnCancel() {
  // The timer goes first, so that it cannot start a layout after the workers have been stopped.
  KillTimer(kFirstLayoutTimer);
  StopLayout();
  StopPreviewDecode();
  SaveWindowPosition();
  SaveCustomFormatsAndLayout();
  EndDialog(ui::IDCANCEL);
}

// In the interactive dialog a job that does not start simply leaves everything open for another
// try.
void CPrintDlg::OnOK() {
  if (jobRunning_) return;
  KillTimer(kFirstLayoutTimer);
  if (!StartJob() && !IsInteractive()) {
    // Nothing can be printed and no one can be asked: the hidden dialog ends, saying so.
    StopLayout();
    StopPreviewDecode();
    EndDialog(kPrintFailed);
  }
}

// An empty path means there is no job: either the user closed the file dialog or the hidden dialog
// found no documents folder. StartJob then returns false.
std::string CPrintDlg::ChoosePdfPath() {
  const std::string name = request_.productName + ".pdf";
  if (!IsInteractive()) {
    // The documents folder as it is: a job without one cannot start.
    const std::string folder =
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
    return folder.empty() ? std::string() : folder + "/" + name;
  }
  ui::FileDialog dialog(false, "pdf", name, ui::OFN_HIDEREADONLY | ui::OFN_OVERWRITEPROMPT,
                        "PDF (*.pdf)|*.pdf||", this);
  dialog.SetInitialFolder(
      QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString());
  return dialog.DoModal() == ui::IDOK ? dialog.GetPathName() : std::string();
}

// Describes the finished pages for the job. It holds pointers to the dialog's members rather than
// copies, so these must not change until the job ends; StartLayout turns calls away while
// jobRunning_ is set.
RenderSource CPrintDlg::JobRenderSource() const {
  RenderSource source;
  source.request = &layoutRequest_;
  source.metrics = &layoutMetrics_;
  source.pages = &pages_;
  source.frameImage = &frameImage_;
  source.backgroundImage = &backgroundImage_;
  source.layoutDone = true;
  source.preview = false;
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    source.screenDpi = static_cast<int>(screen->logicalDotsPerInchY());
  return source;
}

// Checks that a job is possible, collects its input from the controls and starts it. Everything is
// read here on the GUI thread, so the job need not ask the pages. False means that nothing was
// started and the dialog is as usable as before.
bool CPrintDlg::StartJob() {
  // The table must be complete, because the job reads it without waiting for further pages.
  if (layoutRunning_ || PageCount() == 0) return false;
  const std::string caption = AppTitle() + " - " + resources::LoadString(kStringPrintError);
  if (layout_ != kLayoutToFile) {
    if (!printerDlg_ || !printerDlg_->IsPrinterReady()) {
      if (IsInteractive())
        ui::MessageBox(this, resources::LoadString(kStringPrinterFailed), caption,
                       ui::MB_OK | ui::MB_ICONSTOP);
      return false;
    }
    const PageRange range = printerDlg_->GetPageRange();
    // A range starting at 0 stands for no valid choice, as pages count from 1.
    if (range.from == 0) return false;
    const std::string printer = printerDlg_->GetSelectedPrinterName();
    printInput_ = PrintJobInput();
    printInput_.systemPrinter = printerDlg_->IsSystemPrinterSelected();
    // Anything but a system printer goes to a PDF file, and that needs a path before the job can
    // begin.
    if (!printInput_.systemPrinter) {
      printInput_.pdfPath = ChoosePdfPath();
      if (printInput_.pdfPath.empty()) return false;
    }
    fullPage_.LastPrinter = printer;
    printInput_.printer = printer_;
    printInput_.printer.printerName = printer;
    printInput_.from = range.from;
    printInput_.to = range.to;
    printInput_.copies = std::max(printerDlg_->Copies(), 1);
    printInput_.documentName = request_.productName + resources::LoadString(kStringJobName);
    printInput_.appTitle = request_.productName;
    printInput_.inMemory = request_.inMemory;
    printInput_.interactive = IsInteractive();
    // Matched for the printer rather than the screen, so the preview's object cannot be used again
    // here.
    printInput_.colors = std::make_shared<const PictureColors>(request_, ColorDevice::kPrinter);
  } else {
    // Both names must be there even if no image map is wanted, the same condition under which
    // UpdatePageNavigation enables the button.
    if (!outputDlg_ || outputDlg_->OutputPath().empty() || outputDlg_->ImageMapPath().empty())
      return false;
    outputDlg_->SaveHistories();
    fileInput_ = FileJobInput();
    fileInput_.formatId = contactSheet_.dwFormatID;
    fileInput_.encoderOptions = outputDlg_->EncoderOptions();
    fileInput_.imagePath = outputDlg_->OutputPath();
    fileInput_.mapPath = outputDlg_->ImageMapPath();
    fileInput_.imageMap = contactSheet_.fImageMap != 0;
    fileInput_.interactive = IsInteractive();
    fileInput_.appTitle = request_.productName;
    // Contact-sheet files are made for the screen.
    fileInput_.colors = previewColors_;
  }
  // From here the pages belong to the job, so neither worker may still be using them when the
  // render sources are filled in.
  if (!StopLayout() || !StopPreviewDecode()) return false;
  if (layout_ != kLayoutToFile)
    printInput_.render = JobRenderSource();
  else
    fileInput_.render = JobRenderSource();
  SaveWindowPosition();
  SaveCustomFormatsAndLayout();
  // The dialog stays up, made inert by the progress window it owns while the job runs:
  // hiding a modal dialog would end its loop under the job.
  jobUser_ = std::make_unique<DialogJobUser>(
      this, this, IsInteractive(),
      layout_ == kLayoutToFile ? kStringWritingFiles : kStringPrintJob);
  // Raised before the thread starts, since the job's last message makes OnJobDone lower it again.
  jobRunning_ = true;
  if (request_.owner) {
    printThread_ = foundation::ThreadLib::CreateThread(&CPrintDlg::PrintThread, this, 1);
    if (printThread_) {
      foundation::ThreadLib::SetThreadName(printThread_, "PrintJob");
      foundation::ThreadLib::SetPriority(printThread_, kBelowNormalPriority);
      foundation::ThreadLib::ResumeThread(printThread_);
      return true;
    }
  }
  // Without an owner window (or a thread) the job runs here; its end still comes through
  // the queue, after the job's own messages.
  RunJob();
  return true;
}

int CPrintDlg::PrintThread(void* dialog) {
  static_cast<CPrintDlg*>(dialog)->RunJob();
  return 0;
}

// Runs on the print thread, or on the GUI thread when there is none. layout_ can be read here
// because OnLayoutRadio ignores clicks during a job. The result is stored before the message is
// posted, so OnJobDone finds it complete.
void CPrintDlg::RunJob() {
  switch (layout_) {
    case kLayoutFullPage:
      jobResult_ = PrintFullPages(printInput_, *jobUser_);
      break;
    case kLayoutContactSheet:
      jobResult_ = PrintContactSheets(printInput_, *jobUser_);
      break;
    default:
      jobResult_ = WriteContactSheetFiles(fileInput_, *jobUser_);
      break;
  }
  PostMessage(WM_PRINT_JOB_DONE, 0, 0);
}

LRESULT CPrintDlg::OnJobDone(WPARAM, LPARAM) {
  // The message is sent before the thread has quite ended. Waiting here makes sure that nothing
  // uses jobUser_ when it is released below.
  if (printThread_) foundation::ThreadLib::WaitForThreadExit(printThread_, -1);
  printThread_ = 0;
  // Lowered before the branches below, because StartLayout would otherwise turn their calls away.
  jobRunning_ = false;
  jobUser_.reset();
  const JobResult result = jobResult_;
  if (layout_ == kLayoutToFile) {
    if (result == JobResult::kError) {
      // The dialog stays open with what the user chose; the sheet is laid out again.
      if (outputDlg_) outputDlg_->SetOutputPath(fileInput_.imagePath);
      StartLayout();
      return 0;
    }
    // Any result but an error counts as finished for files: both paths are remembered in the
    // record, which is saved before the dialog closes.
    contactSheet_.strLastOutputFilePath = fileInput_.imagePath;
    contactSheet_.strLastOutputImageMap = fileInput_.mapPath;
    if (outputDlg_) outputDlg_->SetOutputPath(fileInput_.imagePath);
    pages_.Clear();
    SaveContactSheetFormat(request_.optionsKey, true, contactSheet_);
    EndDialog(ui::IDOK);
    return 0;
  }
  // The printer did not take the document at all. The user is told and gets the dialog back with a
  // new layout; the hidden dialog ends with the failure code.
  if (result == JobResult::kNoDocument) {
    if (!IsInteractive()) {
      EndDialog(kPrintFailed);
      return 0;
    }
    ui::MessageBox(this, resources::LoadString(kStringPrinterFailed),
                   AppTitle() + " - " + resources::LoadString(kStringPrintError),
                   ui::MB_OK | ui::MB_ICONSTOP);
    StartLayout();
    return 0;
  }
  // The format is kept only for a job the printer took whole; a cancelled or failed one
  // leaves the stored format as it was.
  if (result == JobResult::kDone) {
    if (layout_ == kLayoutFullPage) {
      fullPageDlg_->StoreCustomSizes();
      SaveFullPageFormat(request_.optionsKey, fullPage_);
    } else {
      SaveContactSheetFormat(request_.optionsKey, false, contactSheet_);
    }
  }
  pages_.Clear();
  // The interactive dialog closes with IDOK even after a cancelled or failed job, while the hidden
  // one gives its caller kPrintFailed for anything but a complete one.
  EndDialog(result == JobResult::kDone || IsInteractive() ? ui::IDOK : kPrintFailed);
  return 0;
}

}  // namespace print
