#pragma once
// ProgressDialog: the modeless progress window of long operations on the interface thread:
// a caption, one or two text lines, a bar and Cancel, shown at once or after a delay, the
// owner disabled while it shows. The work loop pumps the event queue through it between
// steps and learns of Cancel from the answer; it also serves as the image library's progress
// callback (ProgressProc with the dialog as context).
//
// Before the dialog shows, pumping leaves user input waiting: the owner is still enabled
// then, and a click dispatched to it could start another operation in the middle of this
// one. The callback pumps at most every 15 ms, so a fast operation is not slowed by it.
#include <chrono>
#include <memory>
#include <string>

#include "imaging/dib.h"
#include "platform/wintypes.h"

class QWidget;

namespace foundation {

inline constexpr UINT kProgressTemplateOneLine = 3003;
inline constexpr UINT kProgressTemplateTwoLines = 3007;
inline constexpr UINT kProgressTextId = 3004;
inline constexpr UINT kProgressBarId = 3005;
inline constexpr UINT kProgressSubTextId = 3006;

class ProgressWindow;

class ProgressDialog {
 public:
  ProgressDialog();
  ~ProgressDialog();
  ProgressDialog(const ProgressDialog&) = delete;
  ProgressDialog& operator=(const ProgressDialog&) = delete;

  // Creates the dialog hidden on `owner`; it shows after `delayMs` (0: at once).
  bool Create(QWidget* owner, int delayMs, bool twoLines);
  void SetTitle(const std::string& text);
  void SetTitleFromId(UINT id);
  void SetText(const std::string& text);
  void SetTextFromId(UINT id);
  // The second line (two-line layout only).
  void SetSubText(const std::string& text);
  // Moves the bar; with a sub-range, (position, range) maps into [low, high] of `total`.
  void SetPos(int position, int range);
  void SetSubRange(int low, int high, int total);
  void SetSmooth(bool on);
  void ShowCancelButton(bool on);
  void ShowProgressBar(bool on);
  // Dispatches the waiting events (no user input while the dialog is hidden); true while
  // not cancelled.
  bool PumpMessages();
  void Show();
  void Hide();
  void Cancel() { cancelled_ = 1; }
  bool IsCancelled() const { return cancelled_ != 0; }
  // Enables the owner and destroys the window.
  void Destroy();

  // The image library's callback: SetPos, then the pump's answer (0 = cancelled).
  static int ProgressProc(imaging::DibProgressContext context, int position, int total);

  // State that tests and callers look at.
  QWidget* GetWindow() const;
  int GetRange() const { return range_; }
  int GetPosition() const { return position_; }
  bool IsShown() const;

 private:
  friend class ProgressWindow;
  void OnDelayElapsed();
  void OnCancelClicked();

  int cancelled_ = 0;
  QWidget* owner_ = nullptr;
  ProgressWindow* dialog_ = nullptr;
  int delayMs_ = 0;
  int position_ = 0;
  int range_ = 100;
  int subLow_ = 0, subHigh_ = 0, subTotal_ = 0;
  std::chrono::steady_clock::time_point lastPump_{};
};

// A progress face with a table of operations, owning its ProgressDialog (shown at once).
// Operations that answer a continue flag answer 1 to go on and 0 after Cancel.
class ProgressReporter {
 public:
  explicit ProgressReporter(QWidget* owner);
  virtual ~ProgressReporter();
  virtual int Start(const std::string& title, int start, int end, int step, const std::string& text,
                    bool showCancel);
  virtual int SetText(const std::string& text);
  virtual int SetTextAndStep(const std::string& text, int n);
  virtual int Step(int n);
  virtual int SetPos(int position);
  // 100 x position / end as a real number; 0 when end is not above 0.
  virtual double GetPercent();
  virtual int IsCancelled();
  virtual int Show();
  virtual int Hide();
  virtual int Finish();

  ProgressDialog& Dialog() { return *dialog_; }

 private:
  QWidget* owner_;
  std::unique_ptr<ProgressDialog> dialog_;
  int start_ = 0, end_ = 1, step_ = 1, position_ = 0;
};

// Registers the dialog templates 3003 and 3007 (done by Create; callable earlier).
void RegisterProgressTemplates();

}  // namespace foundation
