// The browser window's start after its first show: the category-state images, the placement
// once more, the catalog checks of a first run or the backup reminder of later ones, the tip
// of the day, the drive watcher and the title timer; and the images of the plug-in commands.
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>

#include "app/settings/options.h"
#include "browser/browser_frame.h"
#include "browser/drive_watcher.h"
#include "foundation/controls/tip_dialog.h"
#include "foundation/util/message_box.h"
#include "foundation/util/window_helpers.h"
#include "frames/db_maintenance.h"
#include "panes/status_bar.h"
#include "panes/tool_bar.h"
#include "platform/disc_burner.h"
#include "platform/test_hooks.h"
#include "ui/draw.h"
#include "ui/frame/window_placement.h"
#include "ui/icons.h"

namespace {

constexpr UINT kStringRestartForConversion = 4;
constexpr UINT kStringDiscPackMissing = 10409;
constexpr UINT kStringDiscPackCaption = 46;
constexpr UINT kStringProgramCaption = 57344;
constexpr UINT kIconCategoryChecked = 358;
constexpr UINT kIconCategoryPartly = 359;
constexpr int kCell = 16;
constexpr UINT kTitleTimerMs = 50;

QImage::Format FormatForDepth(int screenBits) {
  if (screenBits >= 25) return QImage::Format_ARGB32;
  if (screenBits == 24) return QImage::Format_RGB888;
  return QImage::Format_RGB16;
}

}  // namespace

const ui::MessageMap& CBrowser::FrameMap() {
  static const auto map = ui::MessageMap::For<CBrowser>(ui::FrameWnd::BaseMap())
                              .Message(WM_DEFERRED_INIT, &CBrowser::OnDeferredInit)
                              .Command(FILE_EXIT, &CBrowser::OnFileExit)
                              .Command(TOOLS_OPTIONS, &CBrowser::OnToolsOptions)
                              .Command(HELP_ABOUT, &CBrowser::OnHelpAbout);
  return map;
}

void CBrowser::OnFileExit() {
  PostMessage(ui::WM_CLOSE);
}

void CBrowser::OnToolsOptions() {
  ShowOptionsDialog(-1);
}

void CBrowser::OnHelpAbout() {
  if (application_) application_->ShowAboutBox(this);
}

const ui::MessageMap& CBrowser::GetMessageMap() const {
  return HelpMap();
}

QImage ExtensionImageStrip(const std::vector<QIcon>& icons, int screenBits) {
  QImage strip(kCell * int(icons.size()), kCell, FormatForDepth(screenBits));
  const QColor caption = ui::ToQColor(ui::GetSysColor(ui::COLOR_ACTIVECAPTION));
  const QColor pane = ui::ToQColor(ui::GetSysColor(ui::COLOR_BTNFACE));
  QPainter painter(&strip);
  for (int i = 0; i < int(icons.size()); ++i) {
    const QRect cell(i * kCell, 0, kCell, kCell);
    QLinearGradient gradient(cell.topLeft(), cell.bottomLeft());
    gradient.setColorAt(0, caption);
    gradient.setColorAt(1, pane);
    painter.fillRect(cell, gradient);
    icons[size_t(i)].paint(&painter, cell);
  }
  return strip;
}

void CBrowser::BuildCategoryStateImages() {
  if (!categoryIconHolder_) {
    categoryIconHolder_ = new CPicoraToolBar(0xE812, "", this, this);
    categoryIconHolder_->hide();
  }
  QPixmap strip(2 * kCell, kCell);
  strip.fill(ui::ToQColor(ui::GetSysColor(ui::COLOR_BTNFACE)));
  {
    QPainter painter(&strip);
    ui::LoadIcon(kIconCategoryChecked).paint(&painter, QRect(0, 0, kCell, kCell));
    ui::LoadIcon(kIconCategoryPartly).paint(&painter, QRect(kCell, 0, kCell, kCell));
  }
  strip.setMask(strip.createMaskFromColor(QColor(255, 0, 255)));
  const int first = categoryIconHolder_->AddImages(strip);
  categoryStateImages_[0] = first < 0 ? -1 : first;
  categoryStateImages_[1] = first < 0 ? -1 : first + 1;
}

LRESULT CBrowser::OnDeferredInit(WPARAM, LPARAM) {
  BuildCategoryStateImages();
  foundation::RestoreWindowPlacement(app::kRegistryRoot, kBrowserPlacementValue, this,
                                     ui::SW_SHOWDEFAULT);
  if (isMaximized() && statusBar_) statusBar_->ShowSizeGrip(0);
  if (!RunStartupCatalogChecks()) return 0;

  driveWatcher_ = std::make_unique<DriveWatcher>();
  if (!driveWatcher_->Start(GetSafeHwnd())) driveWatcher_.reset();

  setFocus();
  SetTimer(kBrowserTitleTimer, kTitleTimerMs);
  return 0;
}

bool CBrowser::RunStartupCatalogChecks() {
  WindowHost* application = application_;
  const bool firstRun = application && application->IsFirstRun();
  // The same catalog and root as the Database menu's commands get.
  std::unique_ptr<DBMaintenanceCommands> maintenance = MakeMaintenance();

  if (firstRun) {
    if (maintenance->CheckForOldCatalog(this) && ConvertOldCatalog(*maintenance)) return false;
  }

  bool reminderWasDue = false;
  int reminder = 0;
  int tips = 0;
  {
    auto display = options_->GetDisplayOptions();
    reminder = display.Access()->showBackupReminder;
    tips = display.Access()->showTipOfDay;
  }
  if (!firstRun && reminder && maintenance->IsBackupDue()) {
    reminderWasDue = true;
    bool keepReminding = true;
    // The window may be closed from outside while the reminder or the wizard runs.
    QPointer<CBrowser> self(this);
    const bool backUpNow = maintenance->ShowBackupReminder(this, keepReminding);
    if (!self) return false;
    {
      // "Do not remind me again" turns the reminder's option off; else it stays on.
      auto display = options_->GetDisplayOptions();
      display.Access()->showBackupReminder = keepReminding ? reminder : 0;
    }
    if (backUpNow) {
      if (CheckOtherWindowsClosed()) return true;
      if (application) application->SetBusy(true);
      const bool jobsWereRunning = CancelJobsIfRunning();
      bool discs = platform::IsDiscBurningAvailable();
      if (!discs)
        foundation::ResMessageBox(GetSafeHwnd(), kStringDiscPackMissing, kStringDiscPackCaption,
                                  foundation::MB_ICONINFORMATION);
      maintenance->RunBackupWizard(this, dataManager_, discs);
      if (!self) {
        if (application) application->SetBusy(false);
        return false;
      }
      if (jobsWereRunning) RescanScope();
      RestartWatchIfAutoRefresh();
      if (application) application->SetBusy(false);
    }
  }
  if (!reminderWasDue && tips) return ShowTipOfTheDay();
  return true;
}

bool CBrowser::ConvertOldCatalog(DBMaintenanceCommands& maintenance) {
  WindowHost* application = application_;
  // The tray icon goes for the conversion; the setting itself stays on.
  const bool trayRemoved = application && application->HideTrayIcon();
  bool needsRestart = false;
  if (maintenance.RunConvertWizard(this, dataManager_, needsRestart) && needsRestart) {
    foundation::ResMessageBox(GetSafeHwnd(), kStringRestartForConversion, kStringProgramCaption,
                              foundation::MB_ICONWARNING);
    if (application) {
      application->SetRestartOnExit(true);
      application->CloseMainWindow();
    }
    return true;
  }
  if (trayRemoved) application->ShowTrayIcon();
  return false;
}

void CBrowser::RestartWatchIfAutoRefresh() {
  if (options_ && options_->GetFileListOptions().Access()->autoRefresh) RestartFolderWatch();
}

bool CBrowser::ShowTipOfTheDay() {
  // A program driven through its event log answers its boxes itself and shows no dialog.
  if (platform::testhooks::EventLogActive()) {
    platform::testhooks::Log("tip of the day");
    return true;
  }
  // The window may be closed from outside while the dialog runs (the program is ended
  // from a second start): the dialog is not left to the window, and nothing of the window
  // is touched once it is gone.
  QPointer<CBrowser> self(this);
  QPointer<foundation::CTipDlg> dialog = new foundation::CTipDlg(this, kTipsFile);
  dialog->DoModal();
  if (!self || !dialog) return false;
  const bool showAgain = dialog->GetShowAtStartup();
  delete dialog.data();
  auto display = options_->GetDisplayOptions();
  display.Access()->showTipOfDay = showAgain ? 1 : 0;
  return true;
}
