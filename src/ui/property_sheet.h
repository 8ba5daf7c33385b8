#pragma once
// Property sheets, tabbed or as wizards. Pages are child dialogs (ui::PropertyPage); the
// sheet creates a page's controls when it first shows it.
//
// Wizard navigation: Next asks the page (OnWizardNext: 0 = the next page, -1 = stay, or
// the template id of any page to jump to), then the page being left (OnKillActive: false
// keeps it), then the page coming (OnSetActive: false passes over it in the same
// direction). Back does the same with OnWizardBack. Finish asks OnWizardFinish and ends
// the sheet with ID_WIZFINISH; Cancel asks OnQueryCancel and ends it with IDCANCEL.
// Button states come from the active page (SetWizardButtons), also posted from a worker as
// PSM_SETWIZBUTTONS to the sheet's handle.
#include <QDialog>
#include <QPixmap>
#include <string>
#include <vector>

#include "ui/dialog.h"
#include "ui/window.h"

class QLabel;
class QPushButton;
class QStackedWidget;
class QTabBar;

namespace ui {

inline constexpr DWORD PSWIZB_BACK = 0x1;
inline constexpr DWORD PSWIZB_NEXT = 0x2;
inline constexpr DWORD PSWIZB_FINISH = 0x4;
inline constexpr DWORD PSWIZB_DISABLEDFINISH = 0x8;

inline constexpr int PSBTN_BACK = 0;
inline constexpr int PSBTN_NEXT = 1;
inline constexpr int PSBTN_FINISH = 2;
inline constexpr int PSBTN_OK = 3;
inline constexpr int PSBTN_APPLYNOW = 4;
inline constexpr int PSBTN_CANCEL = 5;
inline constexpr int PSBTN_HELP = 6;

// Button ids of a sheet (GetButton, ShowButton, EnableButton, SetButtonText).
inline constexpr UINT ID_APPLY_NOW = 0x3021;
inline constexpr UINT ID_WIZBACK = 0x3023;
inline constexpr UINT ID_WIZNEXT = 0x3024;
inline constexpr UINT ID_WIZFINISH = 0x3025;  // also the result of a sheet ended by Finish

// Messages a sheet answers (post them to GetSafeHwnd() from any thread).
inline constexpr UINT PSM_SETCURSEL = 0x0400 + 101;  // wParam: page index
inline constexpr UINT PSM_CANCELTOCLOSE = 0x0400 + 107;
inline constexpr UINT PSM_SETWIZBUTTONS = 0x0400 + 112;  // lParam: PSWIZB_ flags
inline constexpr UINT PSM_PRESSBUTTON = 0x0400 + 113;    // wParam: PSBTN_ code

class PropertySheet;

class PropertyPage : public Dialog {
 public:
  // `caption` is the tab text (tabbed sheets); a string id caption may be given instead.
  explicit PropertyPage(DialogTemplate t, const std::string& caption = {});
  PropertyPage(DialogTemplate t, UINT captionId);
  ~PropertyPage() override;

  PropertySheet* GetSheet() const { return sheet_; }
  std::string GetCaption() const { return caption_; }

  virtual bool OnSetActive();
  virtual bool OnKillActive();
  virtual LRESULT OnWizardNext() { return 0; }
  virtual LRESULT OnWizardBack() { return 0; }
  virtual bool OnWizardFinish() { return true; }
  virtual bool OnQueryCancel() { return true; }
  virtual bool OnApply() { return true; }
  // The sheet ended with OK / with Cancel (pages whose controls exist).
  void OnOK() override {}
  void OnCancel() override {}

  void SetModified(bool changed = true);
  bool IsModified() const { return modified_; }

  // Wizard header of this page; HideHeader shows the page without it (and with the
  // sheet's watermark, as welcome and completion pages are shown).
  void SetHeaderTitle(const std::string& text) { headerTitle_ = text; }
  void SetHeaderSubTitle(const std::string& text) { headerSubTitle_ = text; }
  void SetHideHeader(bool hide) { hideHeader_ = hide; }
  const std::string& HeaderTitle() const { return headerTitle_; }
  const std::string& HeaderSubTitle() const { return headerSubTitle_; }
  bool HidesHeader() const { return hideHeader_; }

  // Enter and Escape inside a page act on the sheet.
  void accept() override;
  void reject() override;

 private:
  friend class PropertySheet;
  PropertySheet* sheet_ = nullptr;
  std::string caption_;
  std::string headerTitle_, headerSubTitle_;
  bool hideHeader_ = false;
  bool modified_ = false;
  bool firstActive_ = true;
};

class PropertySheet : public QDialog, public Window {
  friend class PropertyPage;

 public:
  explicit PropertySheet(const std::string& caption, QWidget* parent = nullptr, int startPage = 0);
  PropertySheet(UINT captionId, QWidget* parent, int startPage = 0);
  ~PropertySheet() override;

  static const MessageMap& BaseMap();
  const MessageMap& GetMessageMap() const override { return BaseMap(); }

  // ---- pages (not owned: a page may live longer or shorter than its sheet)
  void AddPage(PropertyPage* page);
  void InsertPage(int index, PropertyPage* page);
  void RemovePage(PropertyPage* page);
  void RemovePage(int index);
  int GetPageCount() const { return int(pages_.size()); }
  PropertyPage* GetPage(int index) const;
  int GetPageIndex(const PropertyPage* page) const;
  PropertyPage* GetActivePage() const { return GetPage(active_); }
  int GetActiveIndex() const { return active_; }
  // Activates a page: the active page must let go (OnKillActive), the new one accept
  // (OnSetActive). False when either refused.
  bool SetActivePage(int index);
  bool SetActivePage(PropertyPage* page) { return SetActivePage(GetPageIndex(page)); }

  // ---- mode and looks
  void SetWizardMode();
  bool IsWizard() const { return wizard_; }
  void SetHeaderBitmap(const QPixmap& pixmap);
  void SetWatermark(const QPixmap& pixmap);
  void SetHasHelp(bool on);

  // ---- buttons
  void SetWizardButtons(DWORD flags);
  DWORD GetWizardButtons() const { return wizardButtons_; }
  // Shows Finish with `text`, hiding Back and Next.
  void SetFinishText(const std::string& text);
  // Cancel becomes Close.
  void CancelToClose();
  void SetButtonText(UINT id, const std::string& text);
  void ShowButton(UINT id, bool show);
  void EnableButton(UINT id, bool enable);
  QPushButton* GetButton(UINT id) const;
  void PressButton(int psbtn);

  // ---- running
  int DoModal();
  bool Create(QWidget* parent = nullptr);
  void EndDialog(int result);
  int GetResult() const { return result_; }

  // The widget that shows the header title (for tests and looks).
  QLabel* HeaderTitleLabel() const { return headerTitle_; }
  bool IsWatermarkShown() const;
  bool IsHeaderShown() const;

  void reject() override;  // Escape and the close box: Cancel

 protected:
  virtual void OnBack();
  virtual void OnNext();
  virtual void OnFinish();
  virtual void OnCancelPressed();
  virtual void OnOKPressed();
  virtual void OnApplyNow();
  virtual void OnHelp();
  void showEvent(QShowEvent* e) override;
  bool event(QEvent* e) override;

 private:
  void Build();
  // Grows a shown sheet to what its page and header need: a page may grow once built (a
  // window it hosts), and a wrapped subtitle takes more lines than the least height counts.
  void GrowToContents();
  void Forget(PropertyPage* page);
  void Activate(int index, int direction);
  bool EnsurePage(PropertyPage* page);
  void RefreshChrome();
  void ApplyWizardButtons();
  LRESULT OnSetWizButtonsMsg(WPARAM, LPARAM flags);
  LRESULT OnPressButtonMsg(WPARAM button, LPARAM);
  LRESULT OnSetCurSelMsg(WPARAM index, LPARAM);
  LRESULT OnCancelToCloseMsg(WPARAM, LPARAM);

  std::vector<PropertyPage*> pages_;
  int active_ = -1;
  int startPage_ = 0;
  bool wizard_ = false;
  bool built_ = false;
  bool modal_ = false;
  bool hasHelp_ = false;
  bool finishTextMode_ = false;
  DWORD wizardButtons_ = PSWIZB_NEXT;
  int result_ = 0;
  QPixmap headerBitmap_, watermark_;
  QTabBar* tabs_ = nullptr;
  QStackedWidget* stack_ = nullptr;
  QWidget* header_ = nullptr;
  QLabel* headerTitle_ = nullptr;
  QLabel* headerSubTitle_ = nullptr;
  QLabel* headerImage_ = nullptr;
  QLabel* watermarkLabel_ = nullptr;
  QPushButton* back_ = nullptr;
  QPushButton* next_ = nullptr;
  QPushButton* finish_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* apply_ = nullptr;
  QPushButton* help_ = nullptr;
  std::vector<std::pair<UINT, bool>> hiddenByCode_;
};

}  // namespace ui
