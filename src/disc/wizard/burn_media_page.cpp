// The media page of the Create Disc wizard: the disc's label, the recorder and its speed, an
// erase of a rewritable disc. While it shows, the build worker prepares the content; once the
// content is ready the page asks the drive every second until a blank disc with room for it
// is in: only then is Next offered. The burn writes the image from the start of the disc, so
// a disc that holds data is offered only once it was erased.
#include <QLabel>
#include <algorithm>
#include <cstdio>

#include "disc/recording/burner_wrapper.h"
#include "disc/wizard/burn_messages.h"
#include "disc/wizard/burn_pages.h"
#include "disc/wizard/burn_wizard_sheet.h"
#include "foundation/controls/snake_ctrl.h"
#include "foundation/util/path_helpers.h"
#include "foundation/util/window_helpers.h"
#include "platform/utf8.h"
#include "resources/strings.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/edit.h"
#include "ui/data_exchange.h"
#include "ui/draw.h"
#include "ui/message_box.h"
#include "ui/messages.h"

namespace disc {

namespace {

constexpr UINT kStringDefaultLabel = 628;
// Held back from the drive's free count before any size check: at 2048 bytes a sector this is 8
// MB.
constexpr DWORD kReservedSectors = 4096;
constexpr int kSnakeSegment = 40, kSnakeTrack = 150;

// The resource text itself is the printf format, so a string used here may hold no conversion
// other than one for an int. Results over 255 bytes are cut, still terminated.
std::string Formatted(UINT id, int value) {
  char text[256];
  std::snprintf(text, sizeof text, resources::LoadString(id).c_str(), value);
  return text;
}

ui::DialogTemplate MediaTemplate() {
  using namespace ui::tpl;
  using P = CBurnSelMediaPage;
  return Template(IDD_BURN_MEDIA)
      .Row(Label("光碟標籤:"), Edit(P::kLabelEdit).Chars(20).Stretch())
      .Row(Label("光碟燒錄機:"), DropList(P::kWriterCombo).Stretch())
      .Row(Label("寫入速度:", P::kSpeedLabel).Hidden(), DropList(P::kSpeedCombo).Hidden().Stretch())
      .Row(Group("磁碟機狀態")
               .Row(Label("", P::kStatus).Lines(3).Stretch())
               .Row(Label("", P::kBusy).Chars(30), Push(P::kEraseButton, "抹除").Hidden())
               .Row(Label("", P::kSecondStatus).Stretch()))
      .Row(Label("", P::kSourceSize).Stretch())
      .Row(Label("", P::kFreeSpace).Stretch());
}

void ColourSnake(foundation::CEZSnakeCtrl& snake) {
  const COLORREF highlight = ui::GetSysColor(ui::COLOR_HIGHLIGHT);
  snake.SetBkColor(ui::GetSysColor(ui::COLOR_BTNFACE));
  snake.SetColors(foundation::LightenColor(highlight, 0.5), highlight);
  snake.SetSnakeLength(kSnakeSegment);
  snake.SetMax(kSnakeTrack);
}

// A path in a message: whole up to 64 characters, else its start, ".../" and its name.
std::string ShortPath(const std::string& path, bool cutOnlyWithFolder) {
  namespace u = platform::utf8;
  // Lengths count characters, not bytes. A 12-character name keeps 48 characters of the path's
  // start, so 48 + 4 + 12 gives 64 again. A name of 60 or more keeps nothing before ".../".
  // Without a slash the path is either left whole or cut to 60, as the flag says.
  if (u::Count(path) <= 64) return path;
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return cutOnlyWithFolder ? path : std::string(u::Left(path, 60));
  const std::string name = path.substr(slash + 1);
  const std::size_t nameChars = u::Count(name);
  const std::size_t keep = nameChars < 60 ? 60 - nameChars : 0;
  return std::string(u::Left(path, keep)) + ".../" + name;
}

}  // namespace

CBurnSelMediaPage::CBurnSelMediaPage(CBurnWizardSheet& sheet) : CBurnPage(MediaTemplate(), sheet) {
  SetHeader(1411, 1412);
  // The template's empty busy label is built as an animated control by this factory. busy_ is
  // assigned only when the factory runs, which is why its users test it for null.
  SetControlClass(kBusy, [this](QWidget* parent, const ui::ControlTemplate&) -> QWidget* {
    busy_ = new foundation::CEZSnakeCtrl(parent);
    busy_->setMinimumHeight(16);
    return busy_;
  });
}

const ui::MessageMap& CBurnSelMediaPage::MediaMap() {
  using P = CBurnSelMediaPage;
  static const auto map = ui::MessageMap::For<P>(CWizardPage::PageMap())
                              .Notify(kWriterCombo, ui::CBN_SELCHANGE, &P::OnWriterChange)
                              .Notify(kEraseButton, ui::BN_CLICKED, &P::OnErase)
                              .Message(WM_BURN_STOP_REQUESTED, &P::OnStopRequested)
                              .Timer(&P::OnTimer);
  return map;
}

ui::ComboBox* CBurnSelMediaPage::Writers() const {
  return GetDlgItem<ui::ComboBox>(kWriterCombo);
}

ui::ComboBox* CBurnSelMediaPage::Speeds() const {
  return GetDlgItem<ui::ComboBox>(kSpeedCombo);
}

void CBurnSelMediaPage::DoDataExchange(ui::DataExchange& dx) {
  dx.Text(kLabelEdit, label);
  dx.ComboIndex(kWriterCombo, writerIndex);
  // The speed's text is only read back, never written to the list. With no speed selected,
  // speedText keeps its earlier value.
  if (dx.IsSaving()) {
    if (ui::ComboBox* speeds = Speeds(); speeds && speeds->GetCurSel() >= 0)
      speedText = speeds->GetLBText(speeds->GetCurSel());
  }
}

bool CBurnSelMediaPage::OnInitDialog() {
  label = resources::LoadString(kStringDefaultLabel);
  CBurnPage::OnInitDialog();
  if (auto* edit = GetDlgItem<ui::Edit>(kLabelEdit)) {
    edit->LimitText(kMaxLabelChars);
    // Selects the whole default label, so that typing replaces it.
    edit->SetSel(0, -1);
  }
  SetSourceSizeText(0);
  SetFreeSpaceText(0);
  if (busy_) ColourSnake(*busy_);
  initialised = true;
  return true;
}

// ---------------------------------------------------------------- texts and buttons

void CBurnSelMediaPage::SetStatusText(const std::string& text) {
  statusText = text;
  SetDlgItemText(kStatus, text);
}

// Whole megabytes, rounded down but never below 1: 0 bytes shows 1 and 5,000,000 bytes shows 4.
// The upper bound keeps the cast to int in range.
void CBurnSelMediaPage::SetSourceSizeText(std::uint64_t bytes) {
  const std::uint64_t mb = std::max<std::uint64_t>(1, bytes / 1048576);
  sourceSizeText = Formatted(839, int(std::min<std::uint64_t>(mb, 0x7FFFFFFF)));
  SetDlgItemText(kSourceSize, sourceSizeText);
}

// The count is widened before it is multiplied, because a DVD's bytes overflow 32 bits: 2,295,104
// sectors are 4,700,372,992 bytes, shown as 4482.
void CBurnSelMediaPage::SetFreeSpaceText(DWORD sectors) {
  freeSpaceText = Formatted(840, int(std::uint64_t(sectors) * 2048 / 1048576));
  SetDlgItemText(kFreeSpace, freeSpaceText);
}

// The timer set here drives the animation: each tick reaches OnTimer, which steps the control
// until StopBusyIndicator kills the timer.
void CBurnSelMediaPage::StartBusyIndicator() {
  if (!busy_) return;
  busy_->Reset();
  busy_->show();
  SetTimer(kBusyTimer, 10);
  busy_->update();
}

void CBurnSelMediaPage::StopBusyIndicator() {
  KillTimer(kBusyTimer);
  if (busy_) busy_->hide();
}

// backOnly and nextEnabled remember which buttons show, so a poll every second does not set them
// again. Code that calls SetButtons(0) must clear both flags too, or the next BackOnly or
// BackAndNext may return early and leave the buttons off.
void CBurnSelMediaPage::BackOnly() {
  if (backOnly) return;
  SetButtons(ui::PSWIZB_BACK);
  backOnly = 1;
  nextEnabled = 0;
}

void CBurnSelMediaPage::BackAndNext() {
  if (nextEnabled) return;
  SetButtons(ui::PSWIZB_BACK | ui::PSWIZB_NEXT);
  nextEnabled = 1;
  backOnly = 0;
}

void CBurnSelMediaPage::ShowSpeeds(bool show) {
  ShowDlgItem(kSpeedLabel, show);
  ShowDlgItem(kSpeedCombo, show);
}

// Shared by the polls that find no disc, or one that cannot be written as it is. It also lets go
// of the medium that Poll loaded, so the caller must not use it afterwards.
void CBurnSelMediaPage::NoDiscToUse() {
  Sheet().Wrapper().ReleaseMedium();
  BackOnly();
  ShowSpeeds(false);
}

// Looks up chosenWriter in the list saved by FillWriterList. An unknown device number gives a
// default-constructed record, not an error.
CDstDeviceInfo CBurnSelMediaPage::ChosenWriterInfo() const {
  for (const CDstDeviceInfo& writer : writers)
    if (writer.deviceNumber == chosenWriter) return writer;
  return {};
}

// The list's text wins and may carry the device path in brackets; the fallback is the bare display
// name.
std::string CBurnSelMediaPage::WriterName() const {
  if (const ui::ComboBox* combo = Writers(); combo && combo->GetCurSel() >= 0)
    return combo->GetLBText(combo->GetCurSel());
  return ChosenWriterInfo().displayName;
}

// ---------------------------------------------------------------- the recorders

bool CBurnSelMediaPage::SelectCurrentWriter() {
  ui::ComboBox* combo = Writers();
  if (!combo) return false;
  CBurnerWrapper& w = Sheet().Wrapper();
  // Every failed pass deletes one entry, so the loop ends: either with a recorder selected and
  // true, or with an empty list and false. The item data is the device number that FillWriterList
  // stored.
  while (combo->GetCount() > 0) {
    if (combo->GetCurSel() < 0) combo->SetCurSel(0);
    const int at = combo->GetCurSel();
    if (w.SelectWriter(int(combo->GetItemData(at)), 0, 1)) return true;
    // A recorder that cannot be had goes from the list; the next one is tried.
    if (ui::ComboBox* speeds = Speeds()) speeds->ResetContent();
    combo->DeleteString(at);
    // After a removal the search restarts at the first entry, not at the neighbour of the removed
    // one.
    combo->SetCurSel(combo->GetCount() > 0 ? 0 : -1);
  }
  return false;
}

bool CBurnSelMediaPage::FillWriterList() {
  ui::ComboBox* combo = Writers();
  ui::ComboBox* speeds = Speeds();
  if (!combo || !speeds) return false;
  std::vector<CDstDeviceInfo> list;
  if (!Sheet().Wrapper().EnumerateWriters(list, 0) || list.empty()) {
    combo->ResetContent();
    speeds->ResetContent();
    return false;
  }
  // The entries are rebuilt only when their number changed, so coming back to the page can keep
  // the selection and the speeds. A recorder that SelectCurrentWriter dropped makes the counts
  // differ, and so is listed and tried again if it is still enumerated.
  if (int(list.size()) != combo->GetCount()) {
    combo->ResetContent();
    speeds->ResetContent();
    for (const CDstDeviceInfo& writer : list) {
      std::string text = writer.displayName;
      // The path tells recorders of the same name apart; it is left out when the name already
      // contains it.
      if (!writer.devicePath.empty() && text.find(writer.devicePath) == std::string::npos)
        text += " (" + writer.devicePath + ")";
      const int at = combo->AddString(text);
      combo->SetItemData(at, std::uintptr_t(writer.deviceNumber));
    }
  }
  writers = list;
  // The saved recorder is preferred. If it is not in the list, the present selection stays, or the
  // first entry is taken when there is none.
  const int preferred = Sheet().LoadWriterDeviceId();
  for (int i = 0; i < combo->GetCount(); ++i)
    if (int(combo->GetItemData(i)) == preferred) combo->SetCurSel(i);
  if (combo->GetCurSel() < 0) combo->SetCurSel(0);
  if (!SelectCurrentWriter()) return false;
  // The timer starts while the build may still run; OnTimer ignores its ticks until contentReady
  // is 1.
  SetTimer(kPollTimer, 300);
  return true;
}

void CBurnSelMediaPage::OnWriterChange() {
  // Polling stops and the buttons go off before the old recorder is closed, so Next cannot be
  // pressed on the strength of the previous drive's disc.
  KillTimer(kPollTimer);
  SetButtons(0);
  backOnly = nextEnabled = 0;
  Sheet().Wrapper().CloseWriters(0);
  if (!SelectCurrentWriter()) {
    if (ui::ComboBox* speeds = Speeds()) speeds->ResetContent();
    BackOnly();
    SetStatusText(resources::LoadString(634));
    return;
  }
  // Poll asks for speeds only when this list is empty, so it must be emptied here or the new
  // recorder would show the old one's speeds.
  if (ui::ComboBox* speeds = Speeds()) speeds->ResetContent();
  SetTimer(kPollTimer, 300);
}

// ---------------------------------------------------------------- entering and leaving

bool CBurnSelMediaPage::OnSetActive() {
  CBurnPage::OnSetActive();
  SetButtons(0);
  backOnly = nextEnabled = 0;
  ShowSpeeds(false);
  ShowDlgItem(kEraseButton, false);
  if (busy_) busy_->hide();
  SetDlgItemText(kSecondStatus, {});
  EnableDlgItem(kLabelEdit, true);
  EnableDlgItem(kWriterCombo, true);
  // The content is prepared only when a recorder could be selected. busy is raised before the
  // worker starts, so that a cancel from then on waits for it instead of ending the wizard at
  // once.
  if (FillWriterList()) {
    busy = 1;
    Sheet().StartBuildThread();
    StartBusyIndicator();
  } else {
    BackOnly();
    SetStatusText(resources::LoadString(634));
  }
  return true;
}

LRESULT CBurnSelMediaPage::OnWizardNext() {
  UpdateData(true);
  // Strips spaces and tabs at both ends: "  Trip 1 " becomes "Trip 1", and a label of blanks
  // becomes empty. Without the early return, npos would reach substr, which throws.
  const auto trim = [](std::string& s) {
    const std::size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos) {
      s.clear();
      return;
    }
    s = s.substr(first, s.find_last_not_of(" \t") - first + 1);
  };
  trim(label);
  // Puts the trimmed label back on the page, so the user sees the text that is checked next.
  UpdateData(false);
  if (!foundation::ValidateFileName(nullptr, label)) {
    ui::MessageBox(this, resources::LoadString(708), {}, ui::MB_OK);
    if (auto* edit = GetDlgItem<ui::Edit>(kLabelEdit)) {
      edit->setFocus();
      edit->SetSel(0, -1);
    }
    // -1 keeps the wizard on this page; the 0 at the end lets it move on.
    return -1;
  }
  ui::ComboBox* combo = Writers();
  if (combo && combo->GetCount() > 0) {
    // Clearing the flag as well as killing the timer keeps a tick that is already queued from
    // polling the drive.
    contentReady = 0;
    KillTimer(kPollTimer);
    // Without a selection, -1 is raised to 0 and the first entry is taken. The speed below falls
    // back to 0 instead.
    chosenWriter = int(combo->GetItemData(std::max(0, combo->GetCurSel())));
    ui::ComboBox* speeds = Speeds();
    chosenSpeed =
        speeds && speeds->GetCurSel() >= 0 ? int(speeds->GetItemData(speeds->GetCurSel())) : 0;
    CBurnerWrapper& w = Sheet().Wrapper();
    if (!w.LoadMedium()) {
      ui::MessageBox(this, resources::LoadString(1083), {}, ui::MB_OK);
      return -1;
    }
    int isDvd = 0;
    if (!w.IsMediumDVD(isDvd)) {
      ui::MessageBox(this, resources::LoadString(1084), {}, ui::MB_OK);
      return -1;
    }
    // The disc kind is noted while the medium is still loaded; then the medium is released, and
    // after it the recorders.
    dvd = isDvd;
    Sheet().SaveWriterDeviceId();
    w.ReleaseMedium();
    w.CloseWriters(0);
  }
  return 0;
}

LRESULT CBurnSelMediaPage::OnWizardBack() {
  UpdateData(true);
  contentReady = 0;
  ui::ComboBox* combo = Writers();
  if (combo && combo->GetCount() > 0) {
    KillTimer(kPollTimer);
    chosenWriter = int(combo->GetItemData(std::max(0, combo->GetCurSel())));
    Sheet().SaveWriterDeviceId();
    Sheet().Wrapper().CloseWriters(0);
  }
  // Mirrors the options page's Next, which skips the slide-show page unless an album is made: the
  // value returned is the page to show.
  if (Sheet().IsAlbumChosen() && !Sheet().IsSingleFileMode()) return LRESULT(IDD_BURN_SLIDESHOW);
  return LRESULT(IDD_BURN_OPTIONS);
}

bool CBurnSelMediaPage::OnQueryCancel() {
  UpdateData(true);
  if (ui::ComboBox* combo = Writers(); combo && combo->GetCurSel() >= 0)
    chosenWriter = int(combo->GetItemData(combo->GetCurSel()));
  // A running build or erase is not abandoned: the page notes the request, shows a waiting text
  // and refuses the cancel. The request is honoured in CheckCancelRequest, OnBuildDone or
  // OnEraseDone.
  if (busy) {
    secondStatus = resources::LoadString(638);
    SetDlgItemText(kSecondStatus, secondStatus);
    cancelRequested = 1;
    return false;
  }
  KillTimer(kPollTimer);
  return CleanUpAndCancel();
}

// cancelRequested is 0 for none, 1 for asked and 2 for already posted. The atomic exchange lets
// only one caller see the 1, while every caller gets 1 back as long as a request stands. Posting
// leaves the end of the wizard to the window's own message handling.
int CBurnSelMediaPage::CheckCancelRequest() {
  if (!cancelRequested) return 0;
  // Once per request: the page ends the wizard when it gets this.
  if (cancelRequested.exchange(2) == 1) PostMessage(WM_BURN_STOP_REQUESTED);
  return 1;
}

LRESULT CBurnSelMediaPage::OnStopRequested(WPARAM, LPARAM) {
  Sheet().ShowFinishPageStopped();
  return 0;
}

// ---------------------------------------------------------------- the build's end

void CBurnSelMediaPage::OnBuildDone(int ok, std::uint64_t size, int errorKind,
                                    const std::string& path) {
  if (cancelRequested) {
    // The stop ends the wizard: the finish page takes over the buttons.
    contentReady = 0;
    busy = 0;
    StopBusyIndicator();
    KillTimer(kPollTimer);
    Sheet().ShowFinishPageStopped();
    return;
  }
  // Even a good build leaves Next off: only a later poll that finds a fitting disc turns it on.
  BackOnly();
  if (!ok) {
    // The text for any kind not listed. Kinds 2, 3, 4 and 7 also get the path concerned below; for
    // 7 a path without a folder is not cut.
    UINT id = 690;
    switch (errorKind) {
      case 2:
      case 3:
        id = 703;
        break;
      case 4:
        id = 704;
        break;
      case 5:
        id = 639;
        break;
      case 6:
        id = 706;
        break;
      case 7:
        id = 685;
        break;
      default:
        break;
    }
    std::string text = resources::LoadString(id);
    if (errorKind == 2 || errorKind == 3 || errorKind == 4 || errorKind == 7)
      text += "\n\n" + ShortPath(path, errorKind == 7);
    SetStatusText(text);
  }
  SetSourceSizeText(size);
  // This opens the gate in OnTimer, so the poll timer that is already running starts to question
  // the drive.
  contentReady = ok;
  StopBusyIndicator();
  busy = 0;
  // A failed build cannot be retried from this page: label and recorder are locked and the only
  // button left is the one that closes the wizard.
  if (!ok) {
    KillTimer(kPollTimer);
    EnableDlgItem(kLabelEdit, false);
    EnableDlgItem(kWriterCombo, false);
    Sheet().CancelToClose();
    SetButtons(ui::PSWIZB_FINISH);
  }
}

// ---------------------------------------------------------------- the drive

void CBurnSelMediaPage::OnTimer(UINT id) {
  if (id == kBusyTimer) {
    if (busy_) {
      busy_->show();
      busy_->Step();
    }
    return;
  }
  if (id != kPollTimer || contentReady != 1) return;
  // Brings the fields up to date with the controls before the drive is asked.
  UpdateData(true);
  Poll();
}

// Used after a poll and after an erase alike. It leaves the buttons alone, so the callers enable
// Next themselves.
void CBurnSelMediaPage::ShowFits() {
  const bool single = Sheet().IsSingleFileMode();
  SetStatusText(resources::LoadString(single ? 849 : 1418));
  ShowSpeeds(true);
  ShowDlgItem(kEraseButton, false);
}

void CBurnSelMediaPage::Poll() {
  // Setting the same timer again replaces the short first delay of 300 ms by one second.
  SetTimer(kPollTimer, 1000);
  if (busy_) busy_->hide();
  CBurnerWrapper& w = Sheet().Wrapper();
  ui::ComboBox* speeds = Speeds();
  const bool single = Sheet().IsSingleFileMode();
  if (!w.LoadMedium()) {
    SetFreeSpaceText(0);
    NoDiscToUse();
    if (speeds) speeds->ResetContent();
    ShowDlgItem(kEraseButton, false);
    SetStatusText(resources::LoadString(705));
    return;
  }
  DWORD free = 0, used = 0;
  w.ReadMediumSpace(free, used);
  // The test avoids unsigned wrap-around: 4000 free sectors give 0, while 359,000 give 354,904.
  usableSectors = free > kReservedSectors ? free - kReservedSectors : 0;
  int erasable = 0, blank = 0, isDvd = 0;
  w.IsMediumErasable(erasable);
  w.IsMediumBlank(blank);
  w.IsMediumDVD(isDvd);
  dvd = isDvd;
  // The order of the cases matters: written and not erasable ends here, written but erasable gets
  // the erase button next, and only a blank disc reaches the size check. Each way out of this
  // method after a successful load releases the medium.
  if (!erasable && !blank) {
    SetFreeSpaceText(0);
    NoDiscToUse();
    ShowDlgItem(kEraseButton, false);
    SetStatusText(resources::LoadString(1416));
    return;
  }
  if (!blank) {
    SetFreeSpaceText(0);
    NoDiscToUse();
    ShowDlgItem(kEraseButton, true);
    SetStatusText(resources::LoadString(1417));
    return;
  }
  SetFreeSpaceText(usableSectors);
  if (!Sheet().HasRoomFor(usableSectors)) {
    w.ReleaseMedium();
    BackOnly();
    ShowSpeeds(false);
    ShowDlgItem(kEraseButton, false);
    SetStatusText(resources::LoadString(single ? 857 : 1419));
    return;
  }
  // Speeds already listed are kept, so the user's choice survives the poll that comes each second.
  if (speeds && speeds->GetCount() > 0) {
    w.ReleaseMedium();
    BackAndNext();
  } else {
    std::vector<unsigned long> factors;
    // Nothing is reported here: the list is still empty, so the next tick asks again.
    if (!w.GetWriteSpeeds(factors)) {
      w.ReleaseMedium();
      return;
    }
    // The fastest first, and chosen, whatever order the drive gives them in.
    std::sort(factors.begin(), factors.end());
    // Rising order combined with insertion at the top puts the fastest first: 4, 8, 16 ends as 16,
    // 8, 4.
    for (unsigned long c : factors) {
      char text[64];
      if (dvd && c == 3)
        std::snprintf(text, sizeof text, "2.4x (360 KB/s)");
      else
        std::snprintf(text, sizeof text, "%dx (%d KB/s)", int(c), int(c * 150));
      const int at = speeds->InsertString(0, text);
      // The factor itself travels as item data, and OnWizardNext reads it back as chosenSpeed. The
      // entry shown as 2.4x therefore still carries 3.
      speeds->SetItemData(at, c);
    }
    w.ReleaseMedium();
    if (speeds->GetCount() == 0) {
      SetStatusText(resources::LoadString(792));
      return;
    }
    speeds->SetCurSel(0);
    BackAndNext();
    // Reads the new selection back, so that speedText matches it at once.
    UpdateData(true);
  }
  ShowFits();
}

// ---------------------------------------------------------------- erasing

void CBurnSelMediaPage::OnErase() {
  // The poll loads and releases the medium itself, so it must not run during an erase.
  KillTimer(kPollTimer);
  CBurnerWrapper& w = Sheet().Wrapper();
  if (!w.LoadMedium()) {
    ui::MessageBox(this, resources::LoadString(1085), {}, ui::MB_OK);
    SetTimer(kPollTimer, 300);
    return;
  }
  SetStatusText(resources::LoadString(635));
  // Raised before the start, so a cancel waits for the erase. On success the medium stays loaded
  // until OnEraseDone releases it; on failure it is released below.
  busy = 1;
  if (w.StartErase()) {
    SetButtons(0);
    backOnly = nextEnabled = 0;
    EnableDlgItem(kEraseButton, false);
    EnableDlgItem(kLabelEdit, false);
    StartBusyIndicator();
  } else {
    // The erase did not start: the page goes on asking the drive.
    busy = 0;
    w.ReleaseMedium();
    SetTimer(kPollTimer, 300);
  }
}

void CBurnSelMediaPage::OnEraseDone(int ok) {
  CBurnerWrapper& w = Sheet().Wrapper();
  const bool single = Sheet().IsSingleFileMode();
  bool fits = false;
  // The text for an erase that failed. It is replaced when the erase worked but the content is
  // still too large for the disc.
  UINT failure = 1420;
  if (ok) {
    DWORD free = 0, used = 0;
    w.ReadMediumSpace(free, used);
    usableSectors = free > kReservedSectors ? free - kReservedSectors : 0;
    SetFreeSpaceText(usableSectors);
    w.ReleaseMedium();
    fits = Sheet().HasRoomFor(usableSectors);
    if (fits) {
      ShowFits();
      BackAndNext();
    } else {
      failure = single ? 857 : 1419;
    }
  } else {
    w.ReleaseMedium();
  }
  if (!fits) {
    SetStatusText(resources::LoadString(failure));
    ShowSpeeds(false);
    ShowDlgItem(kEraseButton, false);
    BackOnly();
  }
  // Undoes what OnErase disabled, even if the button is hidden now, so that it works when a later
  // poll shows it again.
  EnableDlgItem(kEraseButton, true);
  EnableDlgItem(kLabelEdit, true);
  StopBusyIndicator();
  busy = 0;
  // A cancel made during the erase was only noted; here it takes effect, in place of further
  // polling.
  if (cancelRequested) {
    KillTimer(kPollTimer);
    Sheet().ShowFinishPageStopped();
  } else {
    SetTimer(kPollTimer, 300);
  }
}

}  // namespace disc
