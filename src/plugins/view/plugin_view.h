#pragma once
// CPlugInView: a child window in which a decoder plug-in shows a file in a widget of its own
// (a video or a sound shown by the media plug-in, say). The viewer places one over its image
// window; the browser's file list and the preview pane may have their own. It holds at most
// one plug-in widget: showing another file replaces it, and a failed show leaves the one
// before as it was.
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

namespace plugins {

class ID_PlugIn;
class Image;
class PlugInManager;

class CPlugInView : public QWidget {
 public:
  // Result codes of Show besides the plug-in's own.
  static constexpr int kNoLocalPath = -1;
  static constexpr int kNoViewFlag = -2;
  static constexpr int kNoItem = -3;
  static constexpr int kNoDecoder = -6;

  // `previewMode` 1 for the preview pane's instance, 0 for the viewer's and the file list's.
  // Without a manager the program's own is used. Made hidden.
  CPlugInView(int previewMode, QWidget* parent, PlugInManager* manager = nullptr);
  ~CPlugInView() override;

  // The enabled decoder that owns the format of a file of this name shows it in a view of
  // its own (its format entry carries the view flag). Without a manager the program's own.
  static bool FormatShowsInView(const std::string& fileName, PlugInManager* manager = nullptr);
  // 1 when a file of this name would be shown here: never a folder; in preview mode only
  // when the browser allows media previews ("PreviewMCI"); the enabled decoder that owns
  // the name's format must show it in a view of its own.
  int CanShow(const std::string& fileName, bool folder, bool previewAllowed) const;
  // Shows the item: `item` names it (held while shown; null is no item), `image` is its image
  // (its format picks the plug-in), `localPath` gives its file on disk (false: none). 0 on
  // success, else one of the codes above or the plug-in's error.
  int Show(std::shared_ptr<const void> item, Image* image,
           const std::function<bool(std::string&)>& localPath);
  // Destroys the plug-in's widget and forgets the item.
  void Clear();
  void SetUpdatePending() { updatePending_ = true; }
  bool HoldsItem() const { return item_ != nullptr; }
  const std::shared_ptr<const void>& GetItem() const { return item_; }
  QWidget* GetViewWindow() const { return viewWindow_; }
  ID_PlugIn* GetPlugIn() const { return plugIn_; }
  int GetFormatIndex() const { return formatIndex_; }
  // Offers an input event to the plug-in (its pre-translation entry) while it shows a file;
  // true when the plug-in took it.
  bool PreTranslate(QEvent* event);
  // Keys pressed anywhere in `window` (the host's frame) reach the plug-in before the
  // window's accelerators and key handling while this view shows a file; a key the plug-in
  // takes goes no further. Null stops it.
  void OfferKeysOf(QWidget* window);
  // Places the plug-in's widget over the whole view after telling it the size.
  void LayoutView();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  PlugInManager* Manager() const;
  class KeyFilter;

  PlugInManager* manager_;
  int previewMode_;
  bool updatePending_ = false;
  std::shared_ptr<const void> item_;
  ID_PlugIn* plugIn_ = nullptr;
  QWidget* viewWindow_ = nullptr;
  int formatIndex_ = -1;
  std::unique_ptr<KeyFilter> keyFilter_;
};

}  // namespace plugins
