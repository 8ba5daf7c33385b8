#pragma once
// CImageComparator: the top-level window in which the user compares one to four pictures side
// by side. The browser opens one on its selection (command 2528) and hides itself while it is
// open; closing it brings the browser back. It decides which item each pane shows, applies
// zoom to one pane or to all (zoom lock), lets the other panes follow the active pane's
// scrolling (pan lock), keeps its settings in the window's CCompareOptions group, and writes
// the comparison texts of the panes.
//
// Its docking list (CCompareListBar) holds a row for every item, row i for item i: the panes'
// previous and next walk the rows in the order the user sees them, removals go through the
// list, and the list's OK hands the tagged items back to the browser.
#include <memory>
#include <string>

#include "model/item_fwd.h"
#include "platform/wintypes.h"
#include "ui/cmd_ui.h"
#include "ui/frame/frame_wnd.h"
#include "viewer/comparator/compare_list_bar.h"
#include "viewer/comparator/compare_text.h"
#include "viewer/comparator/image_bar.h"

class CPicoraToolBar;
class DataManager;
class IBrowser;
namespace app {
class COptions;
}  // namespace app

namespace viewer {

// ---- resources and messages of the comparator
inline constexpr UINT kComparatorToolBar = 483;
inline constexpr UINT kComparatorAccelerators = 553;
inline constexpr UINT kComparatorPaneMenu = 409;
inline constexpr UINT kComparatorTitleString = 1484;
inline constexpr UINT kComparatorHelpTopic = 9000;
inline constexpr const char* kComparatorLayoutSection = "Comparator";
inline constexpr const char* kComparatorPlacementValue = "ImageCompareWndPos";
inline constexpr UINT WM_COMPARE_ITEM_REMOVED = 0x0400 + 406;
inline constexpr UINT WM_COMPARE_SHOW_PATH = 0x0400 + 407;

// ---- commands
inline constexpr UINT CMP_NEXTIMAGE = 2153;
inline constexpr UINT CMP_PREVIMAGE = 2154;
inline constexpr UINT CMP_OPEN_HISTOGRAM = 2088;
inline constexpr UINT CMP_HISTOGRAM_BRIGHTNESS = 2089;
inline constexpr UINT CMP_HISTOGRAM_RED = 2090;
inline constexpr UINT CMP_HISTOGRAM_GREEN = 2091;
inline constexpr UINT CMP_HISTOGRAM_BLUE = 2092;
inline constexpr UINT CMP_UE_WARNING = 2093;
inline constexpr UINT CMP_UE_THRESHOLD = 2094;
inline constexpr UINT CMP_OE_WARNING = 2095;
inline constexpr UINT CMP_OE_THRESHOLD = 2096;
inline constexpr UINT CMP_PANLOCK = 2160;
inline constexpr UINT CMP_ONEUP = 2164;
inline constexpr UINT CMP_FOURUP = 2167;
inline constexpr UINT CMP_ZOOM_IN = 2238;
inline constexpr UINT CMP_ZOOM_OUT = 2239;
inline constexpr UINT CMP_HELP = 2241;
inline constexpr UINT CMP_ZOOM_AUTO = 2253;
inline constexpr UINT CMP_ZOOM_100 = 2254;
inline constexpr UINT CMP_FILE_CLOSE = 2255;
inline constexpr UINT CMP_EDIT_DELETE = 2261;
inline constexpr UINT CMP_ZOOM_LOCK = 2277;
inline constexpr UINT CMP_FILE_SAVEAS = 2280;
inline constexpr UINT CMP_ZOOM_WIDTH = 2300;
inline constexpr UINT CMP_ZOOM_HEIGHT = 2301;
inline constexpr UINT CMP_ZOOM_TO = 2302;
inline constexpr UINT CMP_QUITVIEWING = 2326;
inline constexpr UINT CMP_ZOOM_DROPDOWN = 2332;
inline constexpr UINT CMP_CYCLE_RESAMPLE = 2340;
inline constexpr UINT CMP_VIEW_PROPERTIES = 2351;
inline constexpr UINT CMP_TAGGED = 2489;
inline constexpr UINT CMP_TEXTOPTIONS = 2490;

// The tool bar, accelerators, pane menu and strings of the comparator (once per process).
void RegisterComparatorTables();

// Items the comparator can show: the selection in order, less the files no decoder reads.
// `notLocal` is set (and the filtering stops) at the first item without a local file.
CDirRefTable FilterComparedItems(const CDirRefTable& selection, bool& notLocal);

class CImageComparator : public ui::FrameWnd, public ComparatorHost {
 public:
  CImageComparator(const CDirRefTable& selection, DataManager* hub, IBrowser* host,
                   app::COptions* options);
  ~CImageComparator() override;

  static const ui::MessageMap& BaseMap();
  const ui::MessageMap& GetMessageMap() const override;

  // Builds the window's contents (hidden) and restores its settings.
  bool Create();
  // Fills the panes from the items and shows the window; false (and the window goes) when
  // an item has no local file or no item is left to compare.
  bool Populate();

  // ---- ComparatorHost
  std::unique_ptr<plugins::Image> GetItemImage(int item) override;
  std::string BuildItemText(int item, bool tabbed) override;
  int NextListRow(int row) override;
  int PreviousListRow(int row) override;
  void SelectListRow(int row) override;
  void UpdateTitle() override;
  void RefreshTexts() override;
  int GetZoomMode() const override { return zoomMode_; }
  bool IsManualZoom() const override { return manualZoom_; }
  bool IsPanLocked() const override { return panLock_; }
  void ShowPathInPane(const std::string& path, int pane) override;
  void PaneResized() override;
  QWidget* GetCommandTarget() override { return this; }

  void SetInitialTexts();
  int FindItemByPath(const std::string& path);
  // Removes every item of the path from the panes and the items; deletes the file when asked.
  void RemoveItem(const std::string& path, bool deleteFile);

  CImageBar* GetImageBar() const { return bar_; }
  CCompareListBar* GetListBar() const { return listBar_; }
  CAddFileView* GetList() const;
  CPicoraToolBar* GetToolBar() const { return toolBar_; }
  const CDirRefTable& GetItems() const { return items_; }
  int GetLayoutCount() const { return layoutCount_; }
  bool IsZoomLocked() const { return zoomLock_; }
  const CompareTextSettings& GetImageTextSettings() const { return imageText_; }
  const CompareTextSettings& GetThumbTextSettings() const { return thumbText_; }
  void SetTextSettings(const CompareTextSettings& image, const CompareTextSettings& thumb);
  const std::string& GetSaveFolder() const { return folder_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  std::string RootKey() const;
  std::string LayoutKey() const;
  void RestorePlacement();
  void SaveSettings();
  void ReadSettings();
  // The item's image, histogram, number and text in the pane; false when its image cannot be
  // had.
  bool PutItemInPane(int item, int pane);
  void ShowItemInPane(int item, int pane, double factor);
  void ApplyZoomMode(int mode);
  void ZoomStep(bool up);
  void SetLayout(int n);
  void ApplyHistogramSettings();
  bool ActiveShowsItem() const;

  // ---- commands (comparator_commands.cpp)
  void OnZoomIn() { ZoomStep(true); }
  void OnZoomOut() { ZoomStep(false); }
  void OnUpdateZoomIn(ui::CmdUI& cmd);
  void OnUpdateZoomOut(ui::CmdUI& cmd);
  void OnZoomDropDown() {}
  void OnZoomMode(UINT id);
  void OnUpdateZoomMode(ui::CmdUI& cmd);
  void OnZoomLock();
  void OnUpdateZoomLock(ui::CmdUI& cmd);
  void OnZoomTo();
  void OnPanLock();
  void OnUpdatePanLock(ui::CmdUI& cmd);
  void OnLayout(UINT id);
  void OnUpdateLayout(ui::CmdUI& cmd);
  void OnNextImage();
  void OnPreviousImage();
  void OnUpdateNeedsItem(ui::CmdUI& cmd);
  void OnFileClose();
  void OnEditDelete();
  void OnSaveAs();
  void OnHistogram(UINT id);
  void OnUpdateHistogram(ui::CmdUI& cmd);
  void OnViewProperties();
  void OnUpdateViewProperties(ui::CmdUI& cmd);
  void OnCycleResample();
  void OnUnderExposureWarning();
  void OnOverExposureWarning();
  void OnUpdateExposureWarning(ui::CmdUI& cmd);
  void OnExposureThreshold();
  LRESULT OnThresholdPreview(WPARAM under, LPARAM over);
  void OnHelp();
  void OnQuitViewing();
  void OnUpdateAlways(ui::CmdUI& cmd) { cmd.Enable(true); }
  LRESULT OnPaneResized(WPARAM, LPARAM);
  LRESULT OnItemRemoved(WPARAM path, LPARAM deleteFile);
  LRESULT OnShowPath(WPARAM path, LPARAM pane);
  LRESULT OnCloseKeepTagged(WPARAM, LPARAM);
  void OnTagged();
  void OnUpdateTagged(ui::CmdUI& cmd);
  void OnTextOptions();
  // Drops the items the list would not show (and repeated paths), then fills the list with
  // the rest: row i is item i from here on.
  void FillList();
  // Removes the selected rows through the list after the active pane's row was selected.
  void RemoveActiveThroughList(bool deleteFile);

  CImageBar* bar_ = nullptr;
  CPicoraToolBar* toolBar_ = nullptr;
  CCompareListBar* listBar_ = nullptr;
  CDirRefTable items_;
  app::COptions* options_;
  DataManager* hub_;
  IBrowser* host_;
  QWidget* browserFrame_ = nullptr;
  bool manualZoom_ = false;
  int resampleLevel_ = 0;
  int layoutCount_ = 0;
  int zoomMode_ = 3;
  bool notLocal_ = false;
  bool panLock_ = false;
  bool zoomLock_ = true;
  bool maximized_ = true;
  bool closing_ = false;
  bool resizePosted_ = false;
  std::string folder_;
  CompareTextSettings imageText_;
  CompareTextSettings thumbText_;
};

// Fills the browser's comparator slot with this subsystem's comparator windows.
void RegisterImageComparators();

}  // namespace viewer
