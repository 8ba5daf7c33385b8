#pragma once
// The four pages of the slide-show settings dialog: what to show (file selection), the
// transitions with their live preview, the background and the delay (basic), the quality,
// playback flags and order (advanced), and the header and footer captions (text). Each page
// loads its values from the settings object when the dialog receives it and writes them back
// when the dialog closes with save-as-default on; the dialog reads the current values through
// the readers when it starts the show (a page whose controls exist takes them first).
#include <QByteArray>
#include <memory>
#include <string>
#include <vector>

#include "platform/wintypes.h"
#include "ui/logfont.h"
#include "ui/property_sheet.h"
#include "viewer/slideshow/slide_show_item.h"

class DataManager;

namespace app {
class CSlideShowOptions;
}

namespace plugins {
class Image;
}

namespace viewer {

class CSlideShow;

// The dialog ids of the pages and the controls the dialog and the tests address.
inline constexpr UINT IDD_SLIDESHOW_BASIC = 115;
inline constexpr UINT IDD_SLIDESHOW_ADVANCED = 116;
inline constexpr UINT IDD_SLIDESHOW_FILES = 214;
inline constexpr UINT IDD_SLIDESHOW_TEXT = 103;

inline constexpr UINT IDC_SS_TRANSITIONS = 3081;
inline constexpr UINT IDC_SS_SELECT_ALL = 3288;
inline constexpr UINT IDC_SS_CLEAR_ALL = 3287;
inline constexpr UINT IDC_SS_PREVIEW_BOX = 3092;
inline constexpr UINT IDC_SS_PREVIEW = 320;
inline constexpr UINT IDC_SS_BACKGROUND = 3083;
inline constexpr UINT IDC_SS_AUTO_ADVANCE = 3514;
inline constexpr UINT IDC_SS_DELAY = 3278;
inline constexpr UINT IDC_SS_DELAY_SPIN = 3292;
inline constexpr UINT IDC_SS_SAVER_DELAY_LABEL = 10090;

inline constexpr UINT IDC_SS_QUALITY = 3084;
inline constexpr UINT IDC_SS_PLAY_SOUND = 3085;
inline constexpr UINT IDC_SS_STRETCH_IMAGES = 3087;
inline constexpr UINT IDC_SS_AUTO_HIDE = 3088;
inline constexpr UINT IDC_SS_STRETCH_VIDEO = 3086;
inline constexpr UINT IDC_SS_REPEAT = 3096;
inline constexpr UINT IDC_SS_FORWARD = 3014;
inline constexpr UINT IDC_SS_REVERSE = 3289;
inline constexpr UINT IDC_SS_RANDOM = 3290;

inline constexpr UINT IDC_SS_SUMMARY = 3353;
inline constexpr UINT IDC_SS_CHOICE = 3351;
inline constexpr UINT IDC_SS_CHOICE_TEXT = 3352;
inline constexpr UINT IDC_SS_DONT_ASK = 3354;

// The text page's two columns.
struct CaptionIds {
  UINT show, align, useBackground, background, text, font, insertTags;
};
inline constexpr CaptionIds kHeaderIds{3102, 3090, 3457, 3104, 3110, 3106, 3108};
inline constexpr CaptionIds kFooterIds{3297, 3089, 3481, 3296, 3294, 3295, 3293};

// The largest delay the basic page takes, in seconds.
inline constexpr int kMaxSlideDelay = 2000000;

// The selection types of the file-selection page and the choices it offers.
enum SlideShowSelectionType {
  kSelNone = 0,
  kSelMedia = 1,
  kSelFolders = 2,
  kSelBoth = 3,
  kSelViewer = 4
};
enum SlideShowChoice {
  kChoiceFolderItems = 0,
  kChoiceFolderTree = 1,
  kChoiceSelectedMedia = 2,
  kChoiceSelectedFolders = 3,
  kChoiceSelectedFolderTrees = 4,
  kChoiceMediaAndFolders = 5,
  kChoiceMediaAndFolderTrees = 6,
  kChoiceViewer = 7,
  kChoiceBasket = 8,
};

// Context help of a page: (control, topic) pairs ended by two zeros.
using HelpTopics = std::vector<DWORD>;

class CSlideShowBasicPage : public ui::PropertyPage {
 public:
  // A picture built into the program, lent to the preview's slides.
  class CImageSrcEx : public CImageSrc {
   public:
    CImageSrcEx();
    ~CImageSrcEx() override;
    // Opens the built-in picture `id` (from memory, named "image.jpg"); false without one.
    bool LoadResourceImage(UINT id);
    plugins::Image* GetImage() override;
    void ReleaseImage(plugins::Image* image) override;

   private:
    QByteArray bytes_;
    std::unique_ptr<plugins::Image> image_;
  };

  CSlideShowBasicPage();
  ~CSlideShowBasicPage() override;
  const ui::MessageMap& GetMessageMap() const override;

  void LoadOptions(app::CSlideShowOptions* options);
  void SaveOptions();
  void SetScreenSaverForm(bool on) { screenSaver_ = on; }

  // Readers for the show.
  COLORREF GetBackground();
  std::vector<int> GetTransitions();
  bool GetAutoAdvance();
  int GetDelay();
  // The delay edit is enabled and holds no number (empty or not a number).
  bool IsDelayMissing() const;
  void FocusDelay();

  // The preview and its two slides (null before the page is shown).
  CSlideShow* Preview() const { return preview_.get(); }
  CSlideShowItem* PreviewSlide(int i) const { return previewSlides_[i & 1]; }
  void PickPreviewTransitions();

  bool OnInitDialog() override;
  bool OnSetActive() override;
  bool OnKillActive() override;
  void DoDataExchange(ui::DataExchange& dx) override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QRect PreviewArea();
  void TakeData();
  void OnItemChanged(ui::NotifyHeader& header, LRESULT& result);
  void OnSelectAll();
  void OnClearAll();
  void SetAllChecks(bool check);
  void OnAutoAdvance();
  void OnDelayChanged();
  LRESULT OnColourChanged(WPARAM, LPARAM);
  LRESULT OnHelp(WPARAM, LPARAM info);
  void UpdateListButtons();
  void EnableDelay();

  app::CSlideShowOptions* options_ = nullptr;
  COLORREF background_ = 0;
  int delay_ = 3;
  int autoAdvance_ = 1;
  std::vector<int> transitions_;
  bool screenSaver_ = false;
  bool initialising_ = false;
  CImageSrcEx sources_[2];
  CSlideShowItem* previewSlides_[2] = {nullptr, nullptr};
  std::unique_ptr<CSlideShow> preview_;
};

class CSlideShowAdvancedPage : public ui::PropertyPage {
 public:
  CSlideShowAdvancedPage();
  const ui::MessageMap& GetMessageMap() const override;

  void LoadOptions(app::CSlideShowOptions* options);
  void SaveOptions();
  void SetScreenSaverForm(bool on) { screenSaver_ = on; }
  void SetQualityMax(int max) { qualityMax_ = max; }

  int GetQuality();
  bool GetStretchImages();
  bool GetStretchVideo();
  bool GetAutoHide();
  int GetDirection();
  bool GetRepeat();
  bool GetPlayAudio();

  bool OnInitDialog() override;
  void DoDataExchange(ui::DataExchange& dx) override;

 private:
  void TakeData();
  void OnDirection(UINT id);
  LRESULT OnHelp(WPARAM, LPARAM info);

  app::CSlideShowOptions* options_ = nullptr;
  int quality_ = 5;
  int qualityMax_ = 25;
  int playAudio_ = 0, stretchImages_ = 0, stretchVideo_ = 0, autoHide_ = 0, repeat_ = 1;
  int direction_ = 0;
  bool screenSaver_ = false;
};

class CSlideShowFileSelectionPage : public ui::PropertyPage {
 public:
  CSlideShowFileSelectionPage();
  const ui::MessageMap& GetMessageMap() const override;

  void SetOptions(app::CSlideShowOptions* options) { options_ = options; }
  // Loads the stored choice and don't-ask flag of the type.
  void SetSelectionType(int type);
  void SetCounts(int folders, int media);
  void SetBasketOffered(bool on) { basketOffered_ = on; }
  void SaveOptions();

  int GetSelectionType() const { return type_; }
  int GetChoice();
  bool GetDontAsk();
  // The summary text for the type and counts.
  std::string SummaryText() const;
  // The choices offered for the type, in order.
  std::vector<int> OfferedChoices() const;

  bool OnInitDialog() override;
  void DoDataExchange(ui::DataExchange& dx) override;

 private:
  void TakeData();
  void OnChoiceChanged();
  LRESULT OnHelp(WPARAM, LPARAM info);

  app::CSlideShowOptions* options_ = nullptr;
  int type_ = -1;  // none given
  int folders_ = 0, media_ = 0;
  int choice_ = 0;
  int dontAsk_ = 0;
  bool basketOffered_ = false;
};

class CSlideShowTextPage : public ui::PropertyPage {
 public:
  // One caption as the page keeps it.
  struct Caption {
    int show = 0;
    int align = 1;
    int useBackground = 1;
    COLORREF background = 0;
    COLORREF textColor = 0xFFFFFF;
    ui::LOGFONT font;
    std::string text;
  };

  CSlideShowTextPage();
  const ui::MessageMap& GetMessageMap() const override;

  void LoadOptions(app::CSlideShowOptions* options);
  void SaveOptions();
  void SetDataManager(DataManager* manager) { dataManager_ = manager; }
  void SetScreenSaverForm(bool on) { screenSaver_ = on; }

  // The template when the caption is shown, else empty.
  std::string GetHeaderTemplate();
  std::string GetFooterTemplate();
  Caption GetHeader();
  Caption GetFooter();

  bool OnInitDialog() override;
  void DoDataExchange(ui::DataExchange& dx) override;

 private:
  void TakeData();
  void EnableColumn(const CaptionIds& ids, const Caption& caption);
  void OnShowClicked();
  void OnFont(UINT id);
  void OnInsertTags(UINT id);
  LRESULT OnColourChanged(WPARAM, LPARAM);
  LRESULT OnHelp(WPARAM, LPARAM info);

  app::CSlideShowOptions* options_ = nullptr;
  DataManager* dataManager_ = nullptr;
  Caption header_, footer_;
  bool screenSaver_ = false;
};

}  // namespace viewer
