#pragma once
// The small dialogs of a backup to discs: erasing a rewritable disc with a progress bar, the
// choice for a disc that cannot simply be written, the reminder to write the backup's name on
// the finished disc, and the request for the disc of a backup when restoring.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "ui/dialog.h"

class DiscMediaSubscription;

namespace disc {
class CBurnerWrapper;
}  // namespace disc

namespace maintenance {

// Erases the loaded disc on a worker thread. The dialog's thread waits in steps of one second,
// moving the bar after the time the erase is expected to take, and touches nothing of the
// recording layer meanwhile. It cannot be closed while the erase runs.
class CBackupEraseDlg : public ui::Dialog {
 public:
  static constexpr UINT kTemplateId = 11449, kProgress = 11022, kMessage = 11021;
  static constexpr UINT kStartMessage = 0x0400 + 104;  // WM_USER+104
  CBackupEraseDlg(disc::CBurnerWrapper* burner, int quick, QWidget* parent);
  ~CBackupEraseDlg() override;
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  bool Finished() const { return finished_; }
  // The expected duration in seconds for a drive writing at `speedFactor`.
  static int ExpectedSeconds(int quick, int speedFactor);
  // The bar after `seconds` seconds, growing `expected` by half each time it is passed.
  static int Position(int seconds, int& expected);

 private:
  void OnStart();
  void Join();
  disc::CBurnerWrapper* burner_;
  int quick_;
  bool finished_ = false;
  bool started_ = false;
  std::thread worker_;
  std::mutex lock_;
  std::condition_variable ended_;
  bool workerDone_ = false;  // under lock_
  int erased_ = 0;           // written by the worker; read after it was joined
};

// What to do with the disc in the drive: 0 eject it and load another, 1 quick erase, 2 full
// erase, 3 add the backup to it (offered only when it can take another session).
class CBackupLoadDiscOptions : public ui::Dialog {
 public:
  static constexpr UINT kTemplateId = 11019, kMessage = 11013, kOptions = 11014,
                        kDescription = 11015, kWarning = 11024;
  CBackupLoadDiscOptions(std::string message, bool canAdd, bool holdsBackup, QWidget* parent);
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  int Option() const { return option_; }

 private:
  void OnSelChange();
  void ShowDescription();
  std::string message_;
  bool canAdd_, holdsBackup_;
  int option_ = 0;
  std::string descriptions_[4];
};

// Asks the user to write the backup's name on the disc just finished.
class CNameDiscReminderDlg : public ui::Dialog {
 public:
  static constexpr UINT kTemplateId = 11016, kName = 11017, kMessage = 11018;
  CNameDiscReminderDlg(std::string name, QWidget* parent);
  bool OnInitDialog() override;

 private:
  std::string name_;
};

// Asks for the disc of a backup by its name and label, and closes with IDOK by itself once a
// disc drive holds a volume of that label (checked at every tick of its timer and whenever
// the drives' media change), or once `check` answers yes when one is set in its place.
class CInsertDisc : public ui::Dialog {
 public:
  static constexpr UINT kTemplateId = 6404, kName = 11003, kLabel = 11001, kSkip = 11002;
  explicit CInsertDisc(QWidget* parent);
  ~CInsertDisc() override;
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  void SetDisc(std::string name, std::string label, bool skipAllowed);
  void SetDiscCheck(std::function<bool()> check) { check_ = std::move(check); }
  // The drives' media changed: looks at once.
  void OnMediaChanged();
  // The mount point of the disc found (empty until then).
  const std::string& FoundRoot() const { return foundRoot_; }

 private:
  void OnSkip();
  void OnTimer(UINT id);
  bool DiscIsThere();
  std::string name_, label_, foundRoot_;
  bool skipAllowed_ = true;
  bool found_ = false;
  std::function<bool()> check_;
  std::unique_ptr<::DiscMediaSubscription> media_;
};

}  // namespace maintenance
