#pragma once
// The pages of the Options dialog: their table, one row each in the order of the tree, and
// the page classes (but the colour management page, which other windows show by itself:
// color_mgt_page.h). A row names the page's dialog id, the page its item hangs under (0:
// the root), when the page is offered, and how it is made. Adding a page is adding a row
// (options_pages.cpp):
//
//   {134, 0, PageCondition::Always, &MakePage<COptionsNewUIDlg>},
//
// where the page class derives from COptionsDlgTemplate and is built from the context:
//   explicit COptionsNewUIDlg(const OptionsPageContext& context);
// The pages of subsystems above the application (frames/options_page.h) follow the built-in
// rows.
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/options_dialog/options_dlg_template.h"
#include "foundation/util/item_id_list.h"
#include "platform/wintypes.h"

namespace app {

enum class PageCondition {
  Always,
  LowColorScreen,  // a screen of 16 bits per pixel or less
};

struct OptionsPageRow {
  UINT pageId;
  UINT parentPageId;  // 0: at the root
  PageCondition condition;
  std::function<std::unique_ptr<COptionsPage>(const OptionsPageContext& context)> make;
  // A page of a subsystem above the application says itself whether it is offered.
  bool (*offered)() = nullptr;
};

template <class Page>
std::unique_ptr<COptionsPage> MakePage(const OptionsPageContext& context) {
  return std::make_unique<Page>(context);
}

// The built-in rows, then the pages added through AddExtraOptionsPage so far.
std::span<const OptionsPageRow> OptionsPageTable();
// Whether the row's page is offered now.
bool PageOffered(const OptionsPageRow& row);

// Dialog ids of the pages others open the dialog at.
inline constexpr UINT kGeneralPageId = 136;
inline constexpr UINT kDitherPageId = 132;
inline constexpr UINT kBrowserPanePageId = 126;
inline constexpr UINT kFileListPageId = 135;
inline constexpr UINT kThumbnailDisplayPageId = 124;
inline constexpr UINT kThumbnailProportionsPageId = 176;
inline constexpr UINT kDetailsViewPageId = 138;
inline constexpr UINT kViewerPageId = 129;

// ---------------------------------------------------------------- general

// The general page of the Options dialog: gamma correction of the display, start-up tips,
// the acquisition wizard's welcome step, screen-capture tips, wallpaper stretching, image
// animation, the status bar's date and the program's date and time output format, with a
// sample of the format chosen.
class COptionsNewDisplayDlg : public COptionsDlgTemplate {
 public:
  static constexpr UINT kUseGammaId = 3267;
  static constexpr UINT kGammaEditId = 3268;
  static constexpr UINT kGammaSpinId = 3269;
  static constexpr UINT kTipOfDayId = 3302;
  static constexpr UINT kAcquireWelcomeId = 3423;
  static constexpr UINT kScreenCapTipsId = 3251;
  static constexpr UINT kStretchWallpaperId = 3253;
  static constexpr UINT kNoAnimationId = 3270;
  static constexpr UINT kStatusDateId = 3714;
  static constexpr UINT kSystemFormatId = 3563;
  static constexpr UINT kCustomFormatId = 3698;
  static constexpr UINT kDateFormatId = 3438;
  static constexpr UINT kTimeFormatId = 3689;
  static constexpr UINT kSampleId = 3703;
  static constexpr DWORD kChangeBits = 0x281;

  explicit COptionsNewDisplayDlg(const OptionsPageContext& context);

  static const ui::MessageMap& BaseMap();
  const ui::MessageMap& GetMessageMap() const override { return BaseMap(); }

  bool OnInitDialog() override;
  void DoDataExchange(ui::DataExchange& dx) override;
  void Load() override;
  void Save() override;
  void SetDefaults() override;
  bool Validate() override;

  // The date formats offered, and the time formats for a locale with or without AM/PM.
  static const std::vector<std::string>& DateFormats();
  static std::vector<std::string> TimeFormats(bool localeHasAmPm);
  // Whether `text` holds only letters and digits of a date ("yMdg") or time ("hHmst")
  // picture; other characters are free.
  static bool IsFormatText(const std::string& text, bool date);
  const std::string& GetSample() const { return sample_; }

 private:
  LRESULT OnSpin(WPARAM, LPARAM control);
  void OnGammaEditChange();
  void OnUseGamma();
  void OnFormatRadio();
  void OnDateSelChange() { OnFormatSelChange(kDateFormatId, dateFormat_); }
  void OnTimeSelChange() { OnFormatSelChange(kTimeFormatId, timeFormat_); }
  void OnDateEditUpdate() { OnFormatEditUpdate(kDateFormatId, dateFormat_, true); }
  void OnTimeEditUpdate() { OnFormatEditUpdate(kTimeFormatId, timeFormat_, false); }
  void OnFormatEditChange();
  void OnFormatSelChange(UINT id, std::string& member);
  void OnFormatEditUpdate(UINT id, const std::string& member, bool date);

  void ShowGamma(int position);
  void EnableControls();
  void BuildSample();
  void ExchangeFormat(ui::DataExchange& dx, UINT id, std::string& member);
  // The gamma text as a number: the locale separator read as '.'; false when it is no number.
  bool ParseGammaText(double& value) const;

  std::string decimalSep_;
  SYSTEMTIME now_{};
  bool suppressGammaChange_ = false;

  double loadedGamma_ = 1.0;
  int noAnimation_ = 0, loadedNoAnimation_ = 0;
  int statusDate_ = 0, loadedStatusDate_ = 0;
  int customFormat_ = 0, loadedCustomFormat_ = 0;
  std::string dateFormat_, loadedDateFormat_;
  std::string timeFormat_, loadedTimeFormat_;
  std::string sample_;
};

// ---------------------------------------------------------------- dither

// The dithering page of the Options dialog, offered on screens of 16 bits per pixel or less:
// how the viewer, the preview and the thumbnails dither, with the methods the screen's depth
// allows.
class COptionsDisplayDitherDlg : public COptionsDlgTemplate {
 public:
  static constexpr UINT kViewerId = 3146;
  static constexpr UINT kPreviewId = 3147;
  static constexpr UINT kThumbnailsId = 3148;
  static constexpr DWORD kChangeBits = 0x10;

  explicit COptionsDisplayDitherDlg(const OptionsPageContext& context);

  bool OnInitDialog() override;
  void Load() override;
  void Save() override;
  void SetDefaults() override;

 private:
  static constexpr UINT kListIds[3] = {kViewerId, kPreviewId, kThumbnailsId};
  // The group's member of list i for a depth of 8 or 16.
  static int CDisplayOptions::*Setting(int depth, int list);
  // The stored method of an item of list at `depth`, and back.
  static int ValueOfItem(int depth, int item);
  static int ItemOfValue(int depth, int value);

  int depth_ = 0;  // as Load saw it
  int loaded_[3] = {0, 0, 0};
};

// ---------------------------------------------------------------- browser pane

// The browser pane page of the Options dialog: where a new browser starts, the notification
// area icon and start at logon, the colour scheme of the panes, the path history and the
// title bar.
class COptionsNewBrowserDlg : public COptionsDlgTemplate {
 public:
  static constexpr UINT kLastFolderId = 3201;
  static constexpr UINT kGivenFolderId = 3202;
  static constexpr UINT kFolderLabelId = 3203;
  static constexpr UINT kBrowseId = 3204;
  static constexpr UINT kTrayIconId = 3205;
  static constexpr UINT kRunInTrayId = 3206;
  static constexpr UINT kRunAtLogonId = 3208;
  static constexpr UINT kSchemeId = 3311;
  static constexpr UINT kClearHistoryId = 3211;
  static constexpr UINT kFullPathId = 3266;
  static constexpr DWORD kChangeBits = 0x40;

  explicit COptionsNewBrowserDlg(const OptionsPageContext& context);
  ~COptionsNewBrowserDlg() override;

  static const ui::MessageMap& BaseMap();
  const ui::MessageMap& GetMessageMap() const override { return BaseMap(); }

  bool OnInitDialog() override;
  void DoDataExchange(ui::DataExchange& dx) override;
  void Load() override;
  void Save() override;
  void SetDefaults() override;

  foundation::LPCITEMIDLIST GetCurrentFolder() const { return current_; }

 private:
  void OnBrowse();
  void OnTrayIcon();
  void ShowFolder();
  void EnableTrayBoxes();
  void SetFolder(foundation::LPITEMIDLIST list);

  // The stored start rule counts as a switch: any number but 0 is the last folder.
  int startInLastDir_ = 0, loadedStartInLastDir_ = 0;
  foundation::LPITEMIDLIST current_ = nullptr;  // owned
  foundation::LPITEMIDLIST loaded_ = nullptr;   // owned
};

// ---------------------------------------------------------------- file list

// The file list page of the Options dialog: how the file list selects, highlights and groups
// files, embedded and folder thumbnails, info tips, the right-click menu and hot tracking;
// its button opens the file-list filter dialog.
class COptionsNewFilelistDlg : public COptionsDlgTemplate {
 public:
  static constexpr UINT kAutoSelectId = 3259;
  static constexpr UINT kGroupArchivesId = 3260;
  static constexpr UINT kEmbeddedThumbsId = 3243;
  static constexpr UINT kFolderThumbsId = 3244;
  static constexpr UINT kInfoTipsId = 3250;
  static constexpr UINT kShellMenuId = 3252;
  static constexpr UINT kNoHighlightId = 3307;
  static constexpr UINT kOneColourId = 3310;
  static constexpr UINT kManyColoursId = 3308;
  static constexpr UINT kHotTrackingId = 3595;
  static constexpr UINT kFiltersId = 3133;
  static constexpr DWORD kChangeBits = 0x800;
  static constexpr DWORD kEmbeddedThumbsBit = 0x40000;

  explicit COptionsNewFilelistDlg(const OptionsPageContext& context);

  static const ui::MessageMap& BaseMap();
  const ui::MessageMap& GetMessageMap() const override { return BaseMap(); }

  bool OnInitDialog() override;
  void Save() override;
  DWORD GetChangeFlags(DWORD& mask) override;

 private:
  void OnFilters();

  COptionsDlg* frame_;
  bool embeddedChanged_ = false;
};

// ---------------------------------------------------------------- thumbnail display

// The thumbnail display page of the Options dialog: what a thumbnail shows (label, overlay
// icons, borders, shadow, scaling quality, spacing), and the pickers of the text lines under
// thumbnails and in tiles.
class COptionsNewThumbnailDisplayDlg : public COptionsDlgTemplate {
 public:
  static constexpr UINT kLabelsId = 3229;
  static constexpr UINT kMetadataId = 3235;
  static constexpr UINT kCategoryId = 3246;
  static constexpr UINT kAudioId = 3233;
  static constexpr UINT kRatingId = 3234;
  static constexpr UINT kIconId = 3236;
  static constexpr UINT kOfflineId = 3239;
  static constexpr UINT kExcludedId = 3240;
  static constexpr UINT kShortcutId = 3237;
  static constexpr UINT kShadowId = 3461;
  static constexpr UINT kBorderId = 3484;
  static constexpr UINT kOuterBorderId = 3917;
  static constexpr UINT kHighQualityId = 3241;
  static constexpr UINT kSpacingId = 3298;
  static constexpr UINT kThumbLinesId = 3670;
  static constexpr UINT kTileLinesId = 3916;
  static constexpr DWORD kChangeBits = 0x1000;

  explicit COptionsNewThumbnailDisplayDlg(const OptionsPageContext& context);

  static const ui::MessageMap& BaseMap();
  const ui::MessageMap& GetMessageMap() const override { return BaseMap(); }

  void DoDataExchange(ui::DataExchange& dx) override;
  void Load() override;
  void Save() override;
  void SetDefaults() override;

 private:
  void OnThumbLines() { RunTilesPicker(0); }
  void OnTileLines() { RunTilesPicker(1); }
  void RunTilesPicker(int mode);
  void SetUpSlider(int position);

  DataManager* dataManager_;
  COptionsDlg* frame_;
  int overlays_[8] = {}, loadedOverlays_[8] = {};  // by overlay index
  int loadedSpacing_ = 10;  // one slider for both spacings, shown as the vertical one
};

// ---------------------------------------------------------------- thumbnail proportions

// The thumbnail proportions page of the Options dialog: the width-to-height proportion of
// thumbnail cells, set with a slider or two presets, shown as a ratio and a live preview.
class COptionsThumbnailAppearance : public COptionsDlgTemplate {
 public:
  static constexpr UINT kCustomId = 3475;
  static constexpr UINT kPortraitId = 3476;
  static constexpr UINT kLandscapeId = 3474;
  static constexpr UINT kSliderId = 3468;
  static constexpr UINT kPreviewId = 3472;
  static constexpr UINT kRatioId = 3477;
  static constexpr DWORD kChangeBits = 0x1000;
  // Radio values, in the order of the group.
  enum { kCustom = 0, kPortrait = 1, kLandscape = 2 };

  explicit COptionsThumbnailAppearance(const OptionsPageContext& context);

  static const ui::MessageMap& BaseMap();
  const ui::MessageMap& GetMessageMap() const override { return BaseMap(); }

  bool OnInitDialog() override;
  void DoDataExchange(ui::DataExchange& dx) override;
  void Load() override;
  void Save() override;
  void SetDefaults() override;

  float GetAspect() const { return aspect_; }
  int GetRadio() const { return radio_; }
  const std::string& GetRatioText() const { return ratio_; }

  // The proportion as the page shows it ("4:3" for 0.75, "3:4" for 1.25: width to height).
  static std::string RatioText(float aspect);
  // A fraction p/q near x, found by continued fractions within half a percent.
  struct Fraction {
    long p = 0;
    long q = 1;
  };
  static Fraction Approximate(float x);

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  LRESULT OnSlider(WPARAM, LPARAM control);
  void OnPortrait() { SetPreset(1.25f); }
  void OnLandscape() { SetPreset(0.75f); }
  void SetPreset(float aspect);
  void UpdateRadio();
  void Refresh();  // the ratio text and the preview

  float aspect_ = 0.75f;
  float loadedAspect_ = 0.75f;
  int radio_ = kLandscape;
  std::string ratio_;
};

// ---------------------------------------------------------------- details view

// The details view page of the Options dialog: the details list's grid, row selection,
// column widths and sort-column highlight, and the column picker.
class COptionsDetailsDlg : public COptionsDlgTemplate {
 public:
  static constexpr UINT kGridId = 3284;
  static constexpr UINT kFullRowId = 3219;
  static constexpr UINT kAutoWidthId = 3222;
  static constexpr UINT kSortHighlightId = 3224;
  static constexpr UINT kColumnsId = 3137;
  static constexpr DWORD kChangeBits = 0x8;

  explicit COptionsDetailsDlg(const OptionsPageContext& context);

  static const ui::MessageMap& BaseMap();
  const ui::MessageMap& GetMessageMap() const override { return BaseMap(); }

 private:
  void OnColumns();

  DataManager* dataManager_;
  COptionsDlg* frame_;
};

// ---------------------------------------------------------------- preview

// The preview page of the Options dialog: how long the browser waits before it previews the
// focused item, at what size, whether audio and video clips are previewed and played at
// once, and the instant placeholder picture.
class COptionsNewUIDlg : public COptionsDlgTemplate {
 public:
  static constexpr UINT kPageId = 134;
  static constexpr UINT kTitleId = 1030;
  static constexpr UINT kDelayId = 3245;
  static constexpr UINT kSizeId = 3247;
  static constexpr UINT kClipsId = 3248;
  static constexpr UINT kAutoPlayId = 3254;
  static constexpr UINT kPlaceHolderId = 3371;
  static constexpr DWORD kChangeBit = 0x2000;
  // The media plug-in's own key and value, read and written here directly.
  static constexpr const char* kMediaKey = "Software\\Zav Systems\\Picora\\Plugins\\ID_Media";
  static constexpr const char* kAutoPlayValue = "MDEAutoPlay";

  explicit COptionsNewUIDlg(const OptionsPageContext& context);

  bool OnInitDialog() override;
  void DoDataExchange(ui::DataExchange& dx) override;
  void Load() override;
  void Save() override;
  void SetDefaults() override;

 private:
  // The delay is kept in milliseconds and shown in tens of them.
  int delayPos_ = 1, loadedDelay_ = 10;
  // The media plug-in's own value, outside the option groups.
  int autoPlay_ = 0, loadedAutoPlay_ = 0;
};

// ---------------------------------------------------------------- tree

// The folders and categories pages of the Options dialog: the easy-select boxes of the two
// trees with their tooltips, and what each tree confirms or shows.
// Both trees offer easy-select boxes; their tooltip choice means something only while the
// boxes are shown, so it is enabled only then (its checked state is kept and saved).
inline constexpr UINT kEasySelectId = 3304;
inline constexpr UINT kEasySelectTooltipId = 3455;

// The part the two pages share: the easy-select box enables its tooltip box.
class CTreeOptionsPage : public COptionsDlgTemplate {
 public:
  using COptionsDlgTemplate::COptionsDlgTemplate;

  static const ui::MessageMap& BaseMap();
  const ui::MessageMap& GetMessageMap() const override { return BaseMap(); }

  void Load() override;
  void SetDefaults() override;

 private:
  void OnEasySelect();
  void EnableTooltip();
};

class COptionsFolderDlg : public CTreeOptionsPage {
 public:
  static constexpr UINT kPageId = 151;
  static constexpr UINT kTitleId = 984;
  static constexpr UINT kArchivesId = 3209;
  static constexpr UINT kConfirmMoveId = 3210;
  static constexpr UINT kOverlayId = 3213;
  static constexpr DWORD kChangeBit = 0x20;

  explicit COptionsFolderDlg(const OptionsPageContext& context);
};

class COptionsCategoriesDlg : public CTreeOptionsPage {
 public:
  static constexpr UINT kPageId = 130;
  static constexpr UINT kTitleId = 1013;
  static constexpr UINT kConfirmAssignedId = 3158;
  static constexpr UINT kConfirmSubCategoriesId = 3159;
  static constexpr UINT kConfirmFileRemovalId = 3160;
  static constexpr DWORD kChangeBit = 0x4;

  explicit COptionsCategoriesDlg(const OptionsPageContext& context);
};

// ---------------------------------------------------------------- calendar

// The calendar page of the Options dialog: which date places items on the calendar, whether
// the file list's filters apply, the first day of the week and the clock format.
class COptionsCalendarDlg : public COptionsDlgTemplate {
 public:
  static constexpr UINT kPageId = 131;
  static constexpr UINT kTitleId = 1012;
  static constexpr UINT kDatabaseDateId = 3150;
  static constexpr UINT kExifDateId = 3151;
  static constexpr UINT kModifiedDateId = 3152;
  static constexpr UINT kCreatedDateId = 3153;
  static constexpr UINT kFileListFiltersId = 3281;
  static constexpr UINT kMediaOnlyId = 3282;
  static constexpr UINT kStartOfWeekId = 3149;
  static constexpr UINT k12HourId = 3154;
  static constexpr UINT k24HourId = 3157;
  static constexpr DWORD kChangeBit = 0x2;

  // The metadata field (group, tag) each date-type radio stands for.
  struct DateField {
    UINT radio;
    int group;
    int tag;
  };
  static constexpr DateField kDateFields[] = {{kDatabaseDateId, 2, 18},
                                              {kExifDateId, 8, 61},
                                              {kModifiedDateId, 1, 10},
                                              {kCreatedDateId, 1, 11}};

  explicit COptionsCalendarDlg(const OptionsPageContext& context);

  static const ui::MessageMap& BaseMap();
  const ui::MessageMap& GetMessageMap() const override { return BaseMap(); }

  void Load() override;
  void Save() override;
  void SetDefaults() override;

 private:
  void OnDateType(UINT id);
  void OnFilter(UINT id);
  void OnStartOfWeek();
  void ShowMembers();

  int startOfWeek_ = 0, group_ = 1, tag_ = 11, filters_ = 0, clock24_ = 0;
};

// ---------------------------------------------------------------- file mgmt

// The file management page of the Options dialog: the confirmations before removing, the
// recycle bin, renaming in place, what a copy or move does with a file of the same name, and
// the character that joins a name and its number when a collision renames a file.
class COptionsNewFileMgmtDlg : public COptionsDlgTemplate {
 public:
  static constexpr UINT kPageId = 125;
  static constexpr UINT kTitleId = 1026;
  static constexpr UINT kConfirmFolderId = 3215;
  static constexpr UINT kConfirmFileId = 3216;
  static constexpr UINT kConfirmReadOnlyId = 3217;
  static constexpr UINT kClickToRenameId = 3218;
  static constexpr UINT kRecycleBinId = 3220;
  static constexpr UINT kAskId = 3221;
  static constexpr UINT kRenameId = 3223;
  static constexpr UINT kReplaceId = 3225;
  static constexpr UINT kSkipId = 3226;
  static constexpr UINT kSeparatorId = 3227;
  static constexpr UINT kInvalidSeparatorText = 1025;
  static constexpr DWORD kChangeBit = 0x400;

  explicit COptionsNewFileMgmtDlg(const OptionsPageContext& context);

  static const ui::MessageMap& BaseMap();
  const ui::MessageMap& GetMessageMap() const override { return BaseMap(); }

  bool OnInitDialog() override;
  void Load() override;
  void Save() override;
  // A separator that would break the renamed file's name is refused and the page kept.
  bool Validate() override;

  // True when `text` is one character a collision rename may put in a file name.
  static bool IsValidSeparatorText(const std::string& text);

 private:
  void OnSeparatorChange();
  void ShowInvalidSeparator();

  int loadedSeparator_ = '_';
};

// ---------------------------------------------------------------- database

// The database page of the Options dialog: where the catalog lives (taken at the next
// start), the backup reminder, importing EXIF metadata, the date the catalog records for new
// files, and the button to the list of excluded folders.
class COptionsNewDatabaseDlg : public COptionsDlgTemplate {
 public:
  static constexpr UINT kPageId = 127;
  static constexpr UINT kTitleId = 1053;
  static constexpr UINT kPathId = 3190;
  static constexpr UINT kBrowseId = 3191;
  static constexpr UINT kBackupId = 3460;
  static constexpr UINT kEveryLabelId = 10328;
  static constexpr UINT kIntervalId = 3433;
  static constexpr UINT kExcludedId = 3719;
  static constexpr UINT kImportExifId = 3728;
  static constexpr UINT kSetDateId = 3727;
  static constexpr UINT kExifDateId = 10081;
  static constexpr UINT kModifiedDateId = 10082;
  static constexpr UINT kGivenDateId = 10083;
  static constexpr UINT kPickerId = 10084;
  static constexpr DWORD kChangeBit = 0x100;
  static constexpr DWORD kExifSwitchedOnBit = 0x80000;

  explicit COptionsNewDatabaseDlg(const OptionsPageContext& context);

  static const ui::MessageMap& BaseMap();
  const ui::MessageMap& GetMessageMap() const override { return BaseMap(); }

  bool OnInitDialog() override;
  void DoDataExchange(ui::DataExchange& dx) override;
  void Load() override;
  void Save() override;
  void SetDefaults() override;
  DWORD GetChangeFlags(DWORD& mask) override;

  // The catalog folder the label shows.
  std::string GetPathText() const;

 private:
  void OnBrowse();
  void OnBackupClicked();
  void OnSetDateClicked();
  void OnExcludedFolders();
  void EnableControls();
  void SetPathText(const std::string& path);

  foundation::LockedShared<CGlobalOptions> global_;
  IBrowser* browser_;
  std::string loadedPath_;
  int setDate_ = 0, dateRadio_ = 0;
  SYSTEMTIME givenDate_{};
  bool exifSwitchedOn_ = false;
};

// ---------------------------------------------------------------- viewer

// The viewer pages of the Options dialog: the viewer page (decoding ahead, caching, what a
// started or dropped file does to the viewer's list, resampling, window behaviour, full
// screen) and its child, the display page (window size rules, background, zoom rules).
class COptionsNewViewerDlg : public COptionsDlgTemplate {
 public:
  static constexpr UINT kPageId = 129;
  static constexpr UINT kTitleId = 1022;
  static constexpr UINT kReadAheadId = 3161;
  static constexpr UINT kCacheBehindId = 3162;
  static constexpr UINT kStartReplaceId = 3165;
  static constexpr UINT kStartNewWindowId = 3167;
  static constexpr UINT kHighestId = 3163;
  static constexpr UINT kHigherId = 3164;
  static constexpr UINT kNormalId = 3272;
  static constexpr UINT kDropReplaceId = 3168;
  static constexpr UINT kDropAddId = 3169;
  static constexpr UINT kOnTopId = 3170;
  static constexpr UINT kFullScreenId = 3171;
  static constexpr UINT kBlankCursorId = 3172;
  static constexpr UINT kExitAfterDeleteId = 3173;
  static constexpr UINT kViewAllId = 3174;
  static constexpr UINT kFullPathId = 3175;
  static constexpr UINT kPlaceHolderId = 3372;
  static constexpr DWORD kChangeBit = 0x4000;

  explicit COptionsNewViewerDlg(const OptionsPageContext& context);

  void Load() override;
  void Save() override;
  void SetDefaults() override;

 private:
  void ShowRadios();

  // Radio groups whose values are not the radios' order.
  int resample_ = 0, startup_ = 1, drop_ = 2;
};

// Chooses the tiled background picture: answers the chosen file, nothing on Cancel.
struct BackgroundImageRequest {
  QWidget* owner = nullptr;
  std::string title;
  std::string initialPath;
  double gamma = 1.0;
};
using BackgroundImageChooser =
    std::function<std::optional<std::string>(const BackgroundImageRequest&)>;
// Replaces the open-image dialog (tests); returns the previous chooser.
BackgroundImageChooser SetBackgroundImageChooser(BackgroundImageChooser chooser);

class COptionsNewViewerWndDlg : public COptionsDlgTemplate {
 public:
  static constexpr UINT kPageId = 128;
  static constexpr UINT kTitleId = 1023;
  static constexpr UINT kFitWindowId = 3176;
  static constexpr UINT kCenterId = 3177;
  static constexpr UINT kFixedWindowId = 3178;
  static constexpr UINT kSavePositionId = 3179;
  static constexpr UINT kZoomModeId = 3180;
  static constexpr UINT kResizeId = 3181;
  static constexpr UINT kDefaultColourId = 3182;
  static constexpr UINT kCustomColourId = 3183;
  static constexpr UINT kColourButtonId = 3184;
  static constexpr UINT kTiledId = 3185;
  static constexpr UINT kBrowseId = 3186;
  static constexpr UINT kResizeLabelId = 3188;
  static constexpr UINT kStickyZoomId = 3393;
  static constexpr UINT kBrowseTitle = 1024;
  static constexpr DWORD kChangeBit = 0x8000;

  explicit COptionsNewViewerWndDlg(const OptionsPageContext& context);

  static const ui::MessageMap& BaseMap();
  const ui::MessageMap& GetMessageMap() const override { return BaseMap(); }

  bool OnInitDialog() override;
  void Load() override;
  void Save() override;
  void SetDefaults() override;

  const std::string& GetImagePath() const { return image_; }
  // The resizing item of the shrink and enlarge switches: 0 shrink only, 1 enlarge only,
  // 2 both, -1 (no item) when both are off.
  static int ResizeItemOf(int shrink, int enlarge);

 private:
  void OnWindowSize();
  void OnZoomChange();
  void OnResizeChange();
  LRESULT OnColourChanged(WPARAM, LPARAM);
  void OnBrowse();
  void ApplyWindowSizeRule();
  void ApplyZoomRule();
  void ShowResizeItem();
  COLORREF PickerColour() const;
  void SetPickerColour(COLORREF colour);

  int shrink_ = 1, enlarge_ = 0, zoom_ = 3, colour_ = 0, style_ = 0, fitWindow_ = 0;
  std::string image_, loadedImage_;
};

}  // namespace app
