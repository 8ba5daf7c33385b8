#pragma once
// The viewer's list of items and the rules of moving through it, apart from any window: which
// item is current, the images held beside it (the one expected next and the one just left),
// the order of a random slide show, where a step goes, how the indices follow when items
// leave or arrive, and the texts of the status bar's image-number and load-time panes. The
// viewer frame owns one and adds what needs the window (showing, title, bars, timers).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/dir_entry.h"
#include "platform/wintypes.h"
#include "viewer/zoom_steps.h"

namespace plugins {
class Image;
}  // namespace plugins

// ---- commands of the item list
inline constexpr UINT NEXTIMAGE = 2153;
inline constexpr UINT PREVIMAGE = 2154;
inline constexpr UINT VIEWER_VIEW_FIRST = 2234;
inline constexpr UINT VIEWER_VIEW_LAST = 2236;
inline constexpr UINT VIEWER_VIEW_RELOAD = 2237;
inline constexpr UINT VIEWER_TOOLS_STOPRESUME = 2243;
inline constexpr UINT VIEWER_TOOLS_SLIDESHOW = 2276;  // the full-screen slide show
inline constexpr UINT VIEWER_VIEW_PAGEFIRST = 2248;
inline constexpr UINT VIEWER_VIEW_PAGENEXT = 2249;
inline constexpr UINT VIEWER_VIEW_PAGEPREV = 2250;
inline constexpr UINT VIEWER_VIEW_PAGELAST = 2251;
inline constexpr UINT VIEWER_VIEW_SSNEXT = 2269;
inline constexpr UINT VIEWER_VIEW_SSPREV = 2271;
inline constexpr UINT VIEWER_SS_PAUSE = 2353;
inline constexpr UINT VIEWER_SS_PLAY = 2354;

namespace viewer {

// The direction of stepping: the decode-ahead reads in it and the slide show steps in it.
enum StepDirection : int {
  kStepForward = 0,
  kStepBackward = 1,
  kStepRandomForward = 2,
  kStepRandomBackward = 3,
};

// The order of a random slide show: position -> item index and its inverse.
struct RandomOrder {
  std::vector<int> sequence;
  std::vector<int> positions;
  bool IsBuilt() const { return !sequence.empty(); }
  void Discard() {
    sequence.clear();
    positions.clear();
  }
};

// `count` items with `current` (clamped into the list) at position 0 and the others shuffled
// by the classic C-library sequence seeded with `seed`, so that a given seed always gives
// the same order. Empty for an empty list.
RandomOrder BuildRandomOrder(int count, int current, UINT seed);

// An image held beside the current one: its item's index (-1 when empty) and the image.
struct CachedImage {
  int index = -1;
  std::shared_ptr<plugins::Image> image;
  bool IsEmpty() const { return index < 0; }
  void Discard() {
    index = -1;
    image.reset();
  }
};

// Where the items of an open request go (OpenFilesRequest::mode).
enum OpenMode : int {
  kOpenReplace = 0,
  kOpenAppend = 1,
  kOpenInsertBefore = 2,
  kOpenInsertAfter = 3,
};

// The settings the item list reads, copied out of the window's option groups in one go.
struct ItemSettings {
  int flipDelay = 2000;
  bool wrap = true;
  int sequenceMode = 0;  // 0 forward, 1 reverse, 2 random
  int autoStart = 1;     // 2: start the auto advance after files are opened
  bool autoFlipReady = true;
  bool playAudio = true;
  bool readAhead = true;
  bool cacheBehind = true;
  bool stickyZoom = false;
  int zoomMode = 3;
  bool autoShrink = true;
  bool autoSizeWindow = false;
  bool fullScreenMode = false;
  bool alwaysOnTop = false;
  bool showPlaceHolder = false;
  bool showFullPath = false;
  bool showPageView = true;
  bool syncShowNewImmediately = true;
  bool syncIgnoreOpen = true;
  bool syncSort = true;
  int dither8 = 1, dither16 = 1;
  double gamma = 1.0;
};

// The direction the slide show steps in for a sequence mode (0 forward, 1 reverse,
// 2 random), and the one a step back goes in.
int SlideShowDirection(int sequenceMode);
int SlideShowBackDirection(int sequenceMode);

class ViewerItemState {
 public:
  ViewerItemState();

  int Count() const { return static_cast<int>(items.size()); }
  int LastIndex() const { return Count() - 1; }
  // The current item; an empty handle for an empty list.
  DirEntryRefCountPtr CurrentItem() const;

  // The index a step in `direction` goes to; the current index when there is nowhere to go.
  // In edit mode the plain directions pass over media items (`isMedia`, asked by index). A
  // random step at the end of the order rebuilds it with wrap.
  int NextIndex(int direction, bool wrap, bool editMode = false,
                const std::function<bool(int)>& isMedia = {});
  // The index the decode-ahead reads for a step in `direction`: where the step goes, or, at
  // an end of the list (or of the random order) where the step has nowhere to go or a new
  // order is still to be made, the item the other way (so that a step back is ready). -1
  // for a list of fewer than two items or a random order that does not fit the list.
  int AheadIndex(int direction, bool wrap) const;
  // Rebuilds the random order with the current item first, seeded from `seedSource`.
  void BuildRandomOrder();
  // The current item's place in the random order; -1 when there is none.
  int RandomPosition() const;

  // Takes item `index` out: the current index drops by one when the item lay before it and
  // is clamped into the list otherwise; the cached entries above it drop by one, an entry
  // of that item itself is discarded; the random order is discarded.
  void RemoveAt(int index);
  // Places `entries` into the list by `mode` (replace and append add at the end; insert puts
  // them before the current item, or after it) and answers the index `focus` (a place in
  // `entries`) lands on, 0 when there is none. Empty handles are dropped. The cached entries
  // follow their items.
  int Insert(int mode, const CDirRefTable& entries, int focus);
  // Empties the list and discards every image and the random order.
  void Clear();
  // Reorders the list with `sort` and finds the current item and the cached entries' items
  // again, so that the index on screen still names the file on screen.
  void SortKeepingPlaces(const std::function<void(CDirRefTable&)>& sort);
  // The index of `item` in the list; -1 when it is not there.
  int IndexOf(const DirEntryRefCountPtr& item) const;

  // ---- the item state
  // Counts the lists the viewer has held: every emptying starts a new one, so that work
  // begun for an earlier list (the ahead decode) knows it is stale.
  std::uint64_t generation = 0;
  CDirRefTable items;
  int current = 0;
  std::shared_ptr<plugins::Image> currentImage;
  CachedImage ahead;
  CachedImage behind;
  RandomOrder random;
  // The image point under the view's centre as fractions of the image's size, kept across a
  // step for pan lock.
  RelativePoint centre;
  // The plug-in view shows the current item; the bars it hid (magnifier, histogram, navigator).
  bool pluginViewShown = false;
  bool pluginHidBars[3] = {false, false, false};
  // The page count and animation of the current image, read before its decode starts so
  // the status bar never asks an image a decode thread is working in.
  int shownPages = 0;
  bool shownAnimated = false;
  bool firstShow = true;
  bool placementRestored = false;
  bool openInEditMode = false;
  // The seed of each random order: the tick count, unless a test wants a fixed order.
  std::function<UINT()> seedSource;
};

// Whether the image's current page is completely decoded and no decode session is open.
bool IsPageComplete(const plugins::Image* image);

// ---- status-bar texts
// Pane 0: "4/9", then for more than one page " [%d 畫格]" (animated) or " [頁 %d/%d]" with
// the page shown; "沒有圖像" for an empty list.
std::string FormatImageNumberPane(int current, int count, int pageCount, int page, bool animated);
// Pane 6: the decode time in seconds with two decimals.
std::string FormatLoadTimePane(int milliseconds);
// The window title: "<name> - Picora 7.0", or the product and version alone without a name.
std::string FormatViewerTitle(const std::string& name);

}  // namespace viewer
