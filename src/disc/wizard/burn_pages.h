/*
 * Declares one class per wizard page, each derived from CBurnPage and bound for life to the sheet
 * that contains it. Data exchange moves values between the controls and public fields, and the
 * sheet reads those fields directly when it saves settings, writes the summary or starts a worker.
 * Control also runs the other way: the sheet calls the media, progress and finish pages to show
 * status, progress and the result. The disc options page hosts two inner dialogs that lead back to
 * it through an owner pointer, so the options are stored in one place.
 */
#pragma once
// The pages of the Create Disc wizard, in wizard order: welcome (156), disc options (157,
// with its two inner pages 158 and 159), slide show (161), media (160), summary (162),
// progress (163) and finish (164). The pages keep the values they edit; the sheet reads them.
// Wizard buttons go through the sheet (PSWIZB_BACK 1, PSWIZB_NEXT 2, PSWIZB_FINISH 4).
#include <QFont>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "batch/wizard_pages.h"
#include "disc/recording/recorder_devices.h"
#include "ui/dialog.h"

namespace foundation {
class CEZSnakeCtrl;
}  // namespace foundation
namespace ui {
class ComboBox;
class Edit;
class ProgressCtrl;
class TabCtrl;
}  // namespace ui

namespace disc {

// A forward declaration is enough here, because pages hold only a reference. The sheet contains
// the pages by value, so its own header needs this one and including it here would be circular.
class CBurnWizardSheet;

// The page ids (their dialog templates), which OnWizardNext and OnWizardBack jump to.
inline constexpr UINT IDD_BURN_WELCOME = 156;
inline constexpr UINT IDD_BURN_OPTIONS = 157;
inline constexpr UINT IDD_BURN_TYPE = 158;
inline constexpr UINT IDD_BURN_ADVANCED = 159;
inline constexpr UINT IDD_BURN_MEDIA = 160;
inline constexpr UINT IDD_BURN_SLIDESHOW = 161;
inline constexpr UINT IDD_BURN_SUMMARY = 162;
inline constexpr UINT IDD_BURN_PROGRESS = 163;
inline constexpr UINT IDD_BURN_FINISH = 164;

// Every page of the wizard: the sheet's help topic.
class CBurnPage : public batch::CWizardPage {
 public:
  CBurnPage(ui::DialogTemplate t, CBurnWizardSheet& sheet);

 protected:
  CBurnWizardSheet& Sheet() const { return sheet_; }
  // The sheet's wizard buttons.
  void SetButtons(DWORD flags);
  // Starts the sheet's clean-up worker and lets the wizard close.
  bool CleanUpAndCancel();

 private:
  // Not owned. The pages are members of the sheet, so the reference stays valid for the whole life
  // of a page. It is bound while the sheet is still being constructed, so a page constructor may
  // store it but must not count on the sheet being complete.
  CBurnWizardSheet& sheet_;
};

// ---------------------------------------------------------------- welcome (156)

class CBurnWelcomePage : public CBurnPage {
 public:
  static constexpr UINT kTitle = 3037, kIntro = 4037, kFilesLabel = 4038, kNextStep = 3373;
  static constexpr UINT kCategoryRadio = 3379, kFileListRadio = 3380, kBasketRadio = 3382;

  explicit CBurnWelcomePage(CBurnWizardSheet& sheet);
  bool OnInitDialog() override;
  // Pages with no work of their own to stop cancel straight through CleanUpAndCancel; the options,
  // media and progress pages define their own handling.
  bool OnQueryCancel() override { return CleanUpAndCancel(); }
  void DoDataExchange(ui::DataExchange& dx) override;

  // At most one of the three may be 1. The sheet tests them in different orders: with category and
  // file list both set, the summary would name the category while the build would read the file
  // list.
  int chooseCategory = 0, chooseFileList = 0, chooseBasket = 0;
  int categoryAvailable = 0, fileListAvailable = 0, basketAvailable = 0;
  int fileListFocused = 0, basketFocused = 0;
  std::string intro, nextStep;

 protected:
  static const ui::MessageMap& WelcomeMap();
  const ui::MessageMap& GetMessageMap() const override { return WelcomeMap(); }

 private:
  // The argument is the source code that Choose expects: 0 category, 1 file list, 2 basket.
  void OnCategoryRadio() { Choose(0); }
  void OnFileListRadio() { Choose(1); }
  void OnBasketRadio() { Choose(2); }
  void Choose(int source);
  void DeadEnd(UINT textId);

  QFont titleFont_;
};

// ---------------------------------------------------------------- disc options (157-159)

class CBurnSelTabPage;

// "特性": the kind of disc and its features.
class CBurnSelTypePage : public ui::Dialog {
 public:
  static constexpr UINT kStandardRadio = 3469, kHighMatRadio = 3485, kMpvRadio = 3462,
                        kHighMatNote = 3487;
  static constexpr UINT kCatalogCheck = 3306, kAlbumCheck = 3331, kPhotoDiscCheck = 3508,
                        kRemoveCheck = 3507;
  CBurnSelTypePage();
  bool OnInitDialog() override;
  void DoDataExchange(ui::DataExchange& dx) override;
  // Null until the containing page is attached, and not owned. The chosen options live in the
  // CBurnSelTabPage fields, not in this dialog.
  CBurnSelTabPage* owner = nullptr;
  int singleFile = 0;

 protected:
  static const ui::MessageMap& TypeMap();
  const ui::MessageMap& GetMessageMap() const override { return TypeMap(); }

 private:
  void OnStandard();
  void OnPhotoDisc();
  void OnOtherKind();
  void EnableFeatures();
};

// "進階選項": the folder structure and the staging location.
class CBurnSelAdvancedPage : public ui::Dialog {
 public:
  static constexpr UINT kStructureCheck = 3035, kStagingEdit = 3720, kBrowseButton = 3716;
  CBurnSelAdvancedPage();
  bool OnInitDialog() override;
  void DoDataExchange(ui::DataExchange& dx) override;
  CBurnSelTabPage* owner = nullptr;
  int singleFile = 0;

 protected:
  static const ui::MessageMap& AdvancedMap();
  const ui::MessageMap& GetMessageMap() const override { return AdvancedMap(); }

 private:
  void OnBrowse();
};

// Contains both inner dialogs by value, so they live exactly as long as the page. The sheet fills
// the option fields from the stored settings and writes them back from here.
class CBurnSelTabPage : public CBurnPage {
 public:
  static constexpr UINT kTabs = 3800;

  explicit CBurnSelTabPage(CBurnWizardSheet& sheet);
  bool OnInitDialog() override;
  bool OnSetActive() override;
  LRESULT OnWizardBack() override;
  LRESULT OnWizardNext() override;
  bool OnQueryCancel() override;
  // Both inner pages' controls (when built) and this page's into the options.
  void WriteBack();
  // Shows inner page 0 (type) or 1 (advanced).
  void ShowInner(int index);

  // The options (1 chosen).
  int standardDisc = 0, catalog = 0, album = 0, photoDisc = 0, removeSources = 0;
  // The sheet sets standardDisc after loading when highMat and mpv are both 0, so some kind of
  // disc is chosen at that point. The catalog, album and photoDisc flags may stay 1 without
  // standardDisc, but the summary then ignores them.
  int highMat = 0, mpv = 0, structure = 0;
  // Copied by the sheet when a build starts, so a later edit here does not reach the running
  // worker.
  std::string stagingLocation;
  // While false, the sheet does not save the options, so the defaults of a page that was never
  // opened cannot overwrite stored settings.
  bool initialised = false;

  CBurnSelTypePage typePage;
  CBurnSelAdvancedPage advancedPage;

 protected:
  static const ui::MessageMap& TabMap();
  const ui::MessageMap& GetMessageMap() const override { return TabMap(); }

 private:
  void OnTabChange();
  ui::TabCtrl* tabs_ = nullptr;
};

// ---------------------------------------------------------------- slide show (161)

class CBurnSlideshowPage : public CBurnPage {
 public:
  static constexpr UINT kReduceCheck = 3499, kSizeCombo = 3430, kWidthEdit = 3443,
                        kHeightEdit = 3448;
  struct Size {
    int width, height;
  };

  explicit CBurnSlideshowPage(CBurnWizardSheet& sheet);
  bool OnInitDialog() override;
  bool OnSetActive() override;
  bool OnQueryCancel() override { return CleanUpAndCancel(); }
  void DoDataExchange(ui::DataExchange& dx) override;
  bool IsCustomSelected() const;
  // Delivers the size through the two references. The sheet sets both to -1 first and calls this
  // only once the page's window exists.
  int GetChosenSize(int& width, int& height) const;

  // These defaults match the fallbacks the sheet uses when nothing is stored: reduction on, entry
  // 0, 640 by 480.
  int reduce = 1, sizeIndex = 0, width = 640, height = 480;
  bool initialised = false;

 protected:
  static const ui::MessageMap& SlideshowMap();
  const ui::MessageMap& GetMessageMap() const override { return SlideshowMap(); }

 private:
  void OnReduce();
  void OnSizeChange();
  void EnableControls();
  // The first record therefore carries item data 1, and a lookup must subtract 1 to get back to
  // the vector index.
  std::vector<Size> sizes_;  // the combo's records, item data = index + 1
};

// ---------------------------------------------------------------- media (160)

class CBurnSelMediaPage : public CBurnPage {
 public:
  static constexpr UINT kLabelEdit = 3068, kWriterCombo = 3029, kStatus = 3077,
                        kSecondStatus = 3285, kSpeedLabel = 3078, kSpeedCombo = 3033, kBusy = 3737,
                        kEraseButton = 3079, kSourceSize = 3644, kFreeSpace = 3645;
  // OnTimer receives both timers and tells them apart by id, so the two values must differ.
  static constexpr UINT kPollTimer = 90, kBusyTimer = 91;
  static constexpr int kMaxLabelChars = 16;

  explicit CBurnSelMediaPage(CBurnWizardSheet& sheet);
  bool OnInitDialog() override;
  bool OnSetActive() override;
  LRESULT OnWizardBack() override;
  LRESULT OnWizardNext() override;
  bool OnQueryCancel() override;
  void DoDataExchange(ui::DataExchange& dx) override;

  // ---- what the sheet calls
  void SetStatusText(const std::string& text);
  void StartBusyIndicator();
  void StopBusyIndicator();
  // 1 when a cancel waits (and the stop is on its way to this page).
  int CheckCancelRequest();
  void OnEraseDone(int ok);
  // The size, error kind and path are the sheet's own build results, handed over after the worker
  // has finished.
  void OnBuildDone(int ok, std::uint64_t size, int errorKind, const std::string& path);
  void SetSourceSizeText(std::uint64_t bytes);
  void SetFreeSpaceText(DWORD sectors);

  std::string label;
  // An index into the list; -1 means that no writer is selected.
  int writerIndex = -1;
  std::string statusText, secondStatus, sourceSizeText, freeSpaceText;
  std::string speedText;
  std::vector<CDstDeviceInfo> writers;
  int contentReady = 0, backOnly = 0, nextEnabled = 0;
  // The sheet uses these to select the writers and set the speed after this page has been left, so
  // they must be settled before then. A chosenWriter of -1 is also what is stored for no writer.
  int chosenWriter = -1, chosenSpeed = 0, dvd = 0;
  // Counted in sectors, while the source size is in bytes. The sheet compares the two at 2048
  // bytes a sector, so 330000 sectors hold 675840000 bytes.
  DWORD usableSectors = 0;
  int busy = 0;
  // Atomic, so that one thread can set it while another reads it. The sheet clears it before
  // starting a build; otherwise an earlier cancel would still be pending for the new one.
  std::atomic<int> cancelRequested{0};
  bool initialised = false;
  // The writer the combo shows now (the one chosen when the page was left).
  CDstDeviceInfo ChosenWriterInfo() const;
  std::string WriterName() const;

 protected:
  static const ui::MessageMap& MediaMap();
  const ui::MessageMap& GetMessageMap() const override { return MediaMap(); }

 private:
  bool FillWriterList();
  bool SelectCurrentWriter();
  void OnWriterChange();
  void OnErase();
  void OnTimer(UINT id);
  void Poll();
  LRESULT OnStopRequested(WPARAM, LPARAM);
  void BackOnly();
  void BackAndNext();
  void NoDiscToUse();
  void ShowSpeeds(bool show);
  void ShowFits();
  ui::ComboBox* Writers() const;
  ui::ComboBox* Speeds() const;

  foundation::CEZSnakeCtrl* busy_ = nullptr;
};

// ---------------------------------------------------------------- summary (162)

class CBurnSummaryPage : public CBurnPage {
 public:
  static constexpr UINT kSummaryEdit = 3387, kNote = 3388;
  explicit CBurnSummaryPage(CBurnWizardSheet& sheet);
  bool OnInitDialog() override;
  bool OnSetActive() override;
  bool OnQueryCancel() override { return CleanUpAndCancel(); }
  void DoDataExchange(ui::DataExchange& dx) override;
  std::string summary, note;
};

// ---------------------------------------------------------------- progress (163)

class CBurnProgressPage : public CBurnPage {
 public:
  static constexpr UINT kBusy = 3737, kStatus = 3279, kProgressLabel = 3515, kTime = 3074,
                        kProgress = 3070, kNote = 3286;
  static constexpr UINT kBusyTimer = 92;
  explicit CBurnProgressPage(CBurnWizardSheet& sheet);
  bool OnInitDialog() override;
  bool OnSetActive() override;
  bool OnQueryCancel() override;

  void SetStatusText(const std::string& text);
  void SetProgressLabel(const std::string& text);
  void ShowClosingText();
  void OnProgress(int percent, LPARAM remainingMs);
  // The sheet passes true when a new phase begins and false when the burn reports its end.
  void StartBusyIndicator(bool reset);
  void StopBusyIndicator();
  // Here ok means that writing the image was started, not that the image is complete; completion
  // reaches the sheet as a separate message.
  void OnImageThreadDone(bool ok, bool tooLarge);
  bool IsCancelRequested() const { return cancelRequested != 0; }
  // The text of the remaining time.
  static std::string RemainingText(LPARAM remainingMs);

  std::string statusText, progressLabel, timeText, noteText;
  // The sheet reads this when a recording ends without success, to show result 2 for a cancelled
  // run instead of 1 for a failed one.
  int cancelRequested = 0;

 protected:
  static const ui::MessageMap& ProgressMap();
  const ui::MessageMap& GetMessageMap() const override { return ProgressMap(); }

 private:
  void OnTimer(UINT id);
  void Show();
  foundation::CEZSnakeCtrl* busy_ = nullptr;
};

// ---------------------------------------------------------------- finish (164)

class CBurnFinishPage : public CBurnPage {
 public:
  static constexpr UINT kResult = 3080, kTitle = 3118, kEmptyCategory = 3727, kClearBasket = 3479;
  explicit CBurnFinishPage(CBurnWizardSheet& sheet);
  bool OnInitDialog() override;
  bool OnSetActive() override;
  bool OnWizardFinish() override;
  bool OnQueryCancel() override { return CleanUpAndCancel(); }
  void DoDataExchange(ui::DataExchange& dx) override;
  // Takes 0 for success, 1 for failure and 2 for a cancelled run. The sheet calls it after making
  // the page active.
  void SetResult(int value);

  int result = 0;
  std::string resultText;
  int emptyCategory = 0, clearBasket = 0;

 private:
  QFont titleFont_;
};

// The bold title font of the welcome and finish pages (12 points).
QFont BurnTitleFont(const QWidget& page);

}  // namespace disc
