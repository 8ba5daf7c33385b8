/*
 * Builds four dialogs from templates, fills their texts in OnInitDialog and routes later events
 * through message maps. The erase dialog posts itself a start message, runs the burner's erase on
 * a worker thread and pumps messages between one-second waits; a mutex and a condition variable
 * carry the result back. The insert-disc dialog takes its texts from SetDisc, which has to run
 * before OnInitDialog reads them, and then lets media events and a timer share one check that
 * closes it.
 */
#include "maintenance/backup/backup_disc_dialogs.h"

#include <chrono>

#include "batch/dialog_pump.h"
#include "disc/recording/burner_wrapper.h"
#include "model/photo_disc_folder.h"
#include "platform/disc_drives.h"
#include "resources/strings.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/slider.h"

namespace maintenance {

namespace {

constexpr unsigned kStringQuickErasing = 11445, kStringFullErasing = 11448;
constexpr unsigned kStringWarning = 11450, kStringRestoreAsks = 11409;
// The index is the option number that Option() returns, and kOptionDescriptions runs in the same
// order. The entry for adding stays last because OnInitDialog leaves it out by shortening its
// loop.
constexpr unsigned kOptionTexts[] = {11431, 11433, 11435, 11437};
constexpr unsigned kOptionDescriptions[] = {11430, 11432, 11434, 11436};
constexpr int kQuickSeconds = 480, kFullSeconds = 9600;
// How often the insert-disc prompt looks at the drives besides their media events.
constexpr UINT kInsertTimer = 1;
constexpr int kInsertTickMs = 250;

ui::DialogTemplate EraseTemplate() {
  using namespace ui::tpl;
  using D = CBackupEraseDlg;
  return Template(D::kTemplateId, "清除光碟")
      .Row(Label({}, D::kMessage))
      .Row(Progress(D::kProgress))
      .Buttons({ui::IDCANCEL});
}

ui::DialogTemplate OptionsTemplate() {
  using namespace ui::tpl;
  using D = CBackupLoadDiscOptions;
  return Template(D::kTemplateId, "光碟選項")
      .Row(Label({}, D::kMessage))
      .Row(DropList(D::kOptions))
      .Row(Label({}, D::kDescription))
      .Row(Label({}, D::kWarning))
      .Buttons({ui::IDOK, ui::IDCANCEL});
}

ui::DialogTemplate NameTemplate() {
  using namespace ui::tpl;
  using D = CNameDiscReminderDlg;
  return Template(D::kTemplateId, "為光碟命名")
      .Row(Label("繼續之前，請在光碟上寫下以下名稱:"))
      .Row(Label({}, D::kName))
      .Row(Label({}, D::kMessage))
      .Buttons({ui::IDOK});
}

ui::DialogTemplate InsertTemplate() {
  using namespace ui::tpl;
  using D = CInsertDisc;
  return Template(D::kTemplateId, "插入光碟")
      .Row(Label("請插入以下備份的光碟，然後按「確定」:"))
      .Row(Label({}, D::kName))
      .Row(Label({}, D::kLabel))
      .Row(Push(ui::IDOK, "確定"), Push(D::kSkip, "略過這張光碟(&S)"), Push(ui::IDCANCEL, "取消"));
}

}  // namespace

// ---------------------------------------------------------------- erase

CBackupEraseDlg::CBackupEraseDlg(disc::CBurnerWrapper* burner, int quick, QWidget* parent)
    : ui::Dialog(EraseTemplate(), parent), burner_(burner), quick_(quick) {}

CBackupEraseDlg::~CBackupEraseDlg() {
  // Closed while erasing (the program ends): the erase uses the drive to its end.
  Join();
}

const ui::MessageMap& CBackupEraseDlg::GetMessageMap() const {
  static const auto map = ui::MessageMap::For<CBackupEraseDlg>(ui::Dialog::BaseMap())
                              .Message(kStartMessage, &CBackupEraseDlg::OnStart);
  return map;
}

int CBackupEraseDlg::ExpectedSeconds(int quick, int speedFactor) {
  // A factor of zero or less, or of 80 and more, counts as 1, which also rules out a division by
  // zero. With factor 4 a quick erase gives 480 / 4 = 120 seconds and a full one 9600 / 4 = 2400.
  if (speedFactor <= 0 || speedFactor >= 80) speedFactor = 1;
  return (quick ? kQuickSeconds : kFullSeconds) / speedFactor;
}

// With 480 expected, second 479 gives 99; at second 480 the estimate grows to 720 and the position
// becomes 66. The caller's variable keeps the larger estimate for the next call.
int CBackupEraseDlg::Position(int seconds, int& expected) {
  // The loop's expected + 1 matters for an estimate of 1: 1 * 3 / 2 is 1 again, and the loop would
  // never end.
  if (expected < 1) expected = 1;
  // At the expected end the bar slows down rather than standing full while the erase runs.
  while (seconds >= expected) expected = std::max(expected + 1, expected * 3 / 2);
  return seconds * 100 / expected;
}

bool CBackupEraseDlg::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  SetDlgItemText(kMessage,
                 resources::LoadString(quick_ ? kStringQuickErasing : kStringFullErasing));
  if (auto* bar = GetDlgItem<ui::ProgressCtrl>(kProgress)) {
    bar->SetRange32(0, 100);
    bar->SetPos(0);
  }
  EnableDlgItem(ui::IDCANCEL, false);
  // The erase starts from a posted message, so this method can return and the dialog is set up
  // before OnStart occupies the thread with its wait loop.
  PostMessage(kStartMessage);
  return true;
}

void CBackupEraseDlg::OnStart() {
  // OnStart pumps messages while it runs, so a second start message could arrive inside the first;
  // the flag keeps one worker per dialog.
  if (started_) return;
  started_ = true;
  batch::PumpDialogMessages(this);
  // The drive is asked for its speed before the worker starts to use it. Without a burner no
  // thread is joinable, so the loop below is skipped and the dialog ends with IDCANCEL.
  int expected = ExpectedSeconds(quick_, burner_ ? burner_->GetWriteSpeedRange(0, 1) : 0);
  if (burner_) {
    try {
      worker_ = std::thread([this] {
        // The erase runs outside the lock; holding it throughout would keep the dialog's timed
        // wait from returning and so stop the bar.
        const int erased = burner_->Erase(quick_);
        std::lock_guard guard(lock_);
        erased_ = erased;
        workerDone_ = true;
        ended_.notify_all();
      });
    } catch (const std::system_error&) {
      // No thread: the erase did not start.
    }
  }
  int seconds = 0, shown = 0;
  while (worker_.joinable()) {
    {
      std::unique_lock guard(lock_);
      // The predicate covers a worker that finishes before the wait begins and filters spurious
      // wake-ups. A timeout gives false, which counts as one elapsed second.
      if (ended_.wait_for(guard, std::chrono::seconds(1), [this] { return workerDone_; })) break;
    }
    ++seconds;
    const int position = Position(seconds, expected);
    if (position != shown)
      if (auto* bar = GetDlgItem<ui::ProgressCtrl>(kProgress)) bar->SetPos(position);
    shown = position;
    batch::PumpDialogMessages(this);
  }
  Join();
  finished_ = true;
  // The worker's answer, read once it ended.
  EndDialog(erased_ ? ui::IDOK : ui::IDCANCEL);
}

void CBackupEraseDlg::Join() {
  if (worker_.joinable()) worker_.join();
}

void CBackupEraseDlg::OnOK() {
  if (finished_) ui::Dialog::OnOK();
}

void CBackupEraseDlg::OnCancel() {
  if (finished_) ui::Dialog::OnCancel();
}

// ---------------------------------------------------------------- options

CBackupLoadDiscOptions::CBackupLoadDiscOptions(std::string message, bool canAdd, bool holdsBackup,
                                               QWidget* parent)
    : ui::Dialog(OptionsTemplate(), parent),
      message_(std::move(message)),
      canAdd_(canAdd),
      holdsBackup_(holdsBackup) {}

const ui::MessageMap& CBackupLoadDiscOptions::GetMessageMap() const {
  static const auto map =
      ui::MessageMap::For<CBackupLoadDiscOptions>(ui::Dialog::BaseMap())
          .Notify(kOptions, ui::CBN_SELCHANGE, &CBackupLoadDiscOptions::OnSelChange);
  return map;
}

bool CBackupLoadDiscOptions::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  SetDlgItemText(kMessage, message_);
  if (holdsBackup_)
    SetDlgItemText(kWarning, resources::LoadString(kStringWarning));
  else
    ShowDlgItem(kWarning, false);
  // All four are loaded even when three options are offered, so ShowDescription can index by
  // option_ without a check.
  for (int i = 0; i < 4; ++i) descriptions_[i] = resources::LoadString(kOptionDescriptions[i]);
  auto* combo = GetDlgItem<ui::ComboBox>(kOptions);
  const int offered = canAdd_ ? 4 : 3;
  if (combo) {
    combo->ResetContent();
    for (int i = 0; i < offered; ++i) {
      const int at = combo->AddString(resources::LoadString(kOptionTexts[i]));
      combo->SetItemData(at, std::uintptr_t(i));
    }
  }
  option_ = canAdd_ ? 3 : 0;
  if (combo) combo->SetCurSel(option_);
  ShowDescription();
  return true;
}

void CBackupLoadDiscOptions::OnSelChange() {
  auto* combo = GetDlgItem<ui::ComboBox>(kOptions);
  if (!combo || combo->GetCurSel() < 0) return;
  const int chosen = int(combo->GetItemData(combo->GetCurSel()));
  if (chosen == option_) return;
  option_ = chosen;
  ShowDescription();
}

void CBackupLoadDiscOptions::ShowDescription() {
  SetDlgItemText(kDescription, descriptions_[option_]);
}

// ---------------------------------------------------------------- name reminder

CNameDiscReminderDlg::CNameDiscReminderDlg(std::string name, QWidget* parent)
    : ui::Dialog(NameTemplate(), parent), name_(std::move(name)) {}

bool CNameDiscReminderDlg::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  SetDlgItemText(kName, name_);
  SetDlgItemText(kMessage, resources::LoadString(kStringRestoreAsks));
  return true;
}

// ---------------------------------------------------------------- insert disc

CInsertDisc::CInsertDisc(QWidget* parent) : ui::Dialog(InsertTemplate(), parent) {}

CInsertDisc::~CInsertDisc() {
  KillTimer(kInsertTimer);
}

const ui::MessageMap& CInsertDisc::GetMessageMap() const {
  static const auto map = ui::MessageMap::For<CInsertDisc>(ui::Dialog::BaseMap())
                              .Command(kSkip, &CInsertDisc::OnSkip)
                              .Timer(&CInsertDisc::OnTimer);
  return map;
}

void CInsertDisc::SetDisc(std::string name, std::string label, bool skipAllowed) {
  name_ = std::move(name);
  label_ = std::move(label);
  skipAllowed_ = skipAllowed;
}

bool CInsertDisc::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  SetDlgItemText(kName, name_);
  SetDlgItemText(kLabel, label_);
  if (!skipAllowed_) ShowDlgItem(kSkip, false);
  // The callback captures `this`, so the subscription is a member and ends with the dialog. A disc
  // that is already loaded is found at the latest by the first timer tick.
  media_ = std::make_unique<::DiscMediaSubscription>([this] { OnMediaChanged(); });
  SetTimer(kInsertTimer, kInsertTickMs);
  return true;
}

bool CInsertDisc::DiscIsThere() {
  // A check that was set replaces the drive scan completely, so foundRoot_ stays empty when it
  // answers yes.
  if (check_) return check_();
  for (const platform::DiscDrive& drive : platform::ListDiscDrives()) {
    // An empty label matches no drive; without this test an unlabelled disc would be taken for the
    // one asked for.
    if (label_.empty() || drive.label != label_) continue;
    foundRoot_ = drive.root;
    return true;
  }
  return false;
}

void CInsertDisc::OnMediaChanged() {
  // Media events and timer ticks both end up here; found_ lets the dialog end once even if another
  // one arrives before it is gone.
  if (found_ || !DiscIsThere()) return;
  found_ = true;
  KillTimer(kInsertTimer);
  EndDialog(ui::IDOK);
}

void CInsertDisc::OnTimer(UINT id) {
  if (id == kInsertTimer) OnMediaChanged();
}

void CInsertDisc::OnSkip() {
  EndDialog(int(kSkip));
}

}  // namespace maintenance
