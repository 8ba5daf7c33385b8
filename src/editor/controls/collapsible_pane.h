#pragma once
// CCollapsiblePane: a vertically scrolling window of captioned groups stacked one under the
// other, each collapsible and hosting child windows. Headers have round top corners, a colour
// gradient, a bold caption, an optional image and an expand/collapse mark, in one of four
// colour schemes. The pane tracks the hot item, keeps a focus item that the keyboard walks
// (Tab, Shift+Tab, Up, Down, Enter) and scrolls 50 pixels per line and per wheel message.
#include <QImage>
#include <array>
#include <memory>
#include <string>

#include "editor/controls/pane_item_tree.h"
#include "platform/wintypes.h"
#include "ui/window.h"

class QPainter;
class QScrollBar;

namespace editor {

class CCollapsiblePane;

// The colours of a kind of group: one block for ordinary groups, one for special ones.
struct PaneColorBlock {
  int image = 0;  // kept for the block's shape; a group's image is given at creation
  int twoTone = 0;
  COLORREF gradientStart = 0;
  COLORREF gradientEnd = 0;
  COLORREF body = 0;
  COLORREF colour5 = 0, colour6 = 0;  // kept, not drawn by the pane
  COLORREF greyText = 0;
  COLORREF caption = 0;
  COLORREF hotCaption = 0;
  int reserved = 0;
  bool operator==(const PaneColorBlock&) const = default;
};

class PaneItem {
 public:
  static constexpr int kKindGroup = 1;
  static constexpr int kKindWindow = 3;
  static constexpr int kFlagHot = 0x01;
  static constexpr int kFlagFocused = 0x10;

  PaneItem(CCollapsiblePane* pane, const PaneColorBlock& colours);
  virtual ~PaneItem() = default;
  // True when the visibility changed.
  virtual bool SetVisible(bool on);
  virtual int GetKind() const = 0;
  // Paints into the rectangle (content coordinates).
  virtual void Draw(QPainter& dc, int left, int top, int right, int bottom) = 0;
  // Not drawn this time (its group is collapsed).
  virtual void OnHidden() {}
  // A click or the Enter key.
  virtual void Activate() {}
  virtual bool HitTest(int x, int y) const;
  virtual bool CanFocus() const { return true; }
  // The item's extent (left and top 0).
  virtual RECT GetSize() const = 0;

  bool IsVisible() const { return visible != 0; }
  bool IsFocusable() const { return focusable != 0; }
  int GetFlags() const { return flags; }
  void SetFlag(int flag, bool on) { flags = on ? (flags | flag) : (flags & ~flag); }
  const RECT& GetRect() const { return rect; }

 protected:
  CCollapsiblePane* pane;
  int focusable;
  int visible;
  RECT rect{};
  int flags = 0;
  PaneColorBlock colours;
  int noBody;
};

class PaneGroup : public PaneItem {
 public:
  PaneGroup(CCollapsiblePane* pane, const PaneColorBlock& colours, std::string caption,
            const QImage& image);
  int GetKind() const override { return kKindGroup; }
  void Draw(QPainter& dc, int left, int top, int right, int bottom) override;
  void Activate() override;
  RECT GetSize() const override;

  void SetExpanded(bool on);
  bool IsExpanded() const { return expanded != 0; }
  bool IsCollapsible() const { return collapsible != 0; }
  void SetCollapsible(bool on) { collapsible = on ? 1 : 0; }
  const std::string& GetCaption() const { return caption; }
  void SetId(int value) { id = value; }

 private:
  // How far a tall image pushes the header and what follows down.
  int ImageShift() const;
  void DrawHeader(QPainter& dc, const RECT& header);

  int id = 0;
  std::string caption;
  int expanded = 1;
  int collapsible = 1;
  QImage expandedIcon, collapsedIcon;
  QImage image;
};

class PaneWindowItem : public PaneItem {
 public:
  PaneWindowItem(CCollapsiblePane* pane, const PaneColorBlock& colours, QWidget* window);
  int GetKind() const override { return kKindWindow; }
  bool SetVisible(bool on) override;
  void Draw(QPainter& dc, int left, int top, int right, int bottom) override;
  void OnHidden() override;
  RECT GetSize() const override;
  QWidget* GetWindow() const { return window; }

 private:
  QWidget* window;  // not owned
};

class CCollapsiblePane : public QWidget, public ui::Window {
 public:
  static constexpr int kNone = 0xFFFFFFF;
  static constexpr UINT kControlId = 1000;
  static constexpr int kLineStep = 50;

  explicit CCollapsiblePane(QWidget* parent = nullptr);
  ~CCollapsiblePane() override;

  static const ui::MessageMap& BaseMap();
  const ui::MessageMap& GetMessageMap() const override { return BaseMap(); }

  // Makes the pane a visible child of `parent` with the id 1000.
  bool Create(QWidget* parent);

  int AddGroup(const std::string& caption, bool special, const QImage& image = {}, int afterId = 0);
  int AddGroup(UINT stringId, bool special, const QImage& image = {}, int afterId = 0);
  // Makes `window` a child of the pane, hosted under the group; 0 for an unknown group.
  int AddWindow(int groupId, QWidget* window);
  bool ShowItem(int id, bool visible, bool withChildren);
  bool IsItemVisible(int id) const;
  void SetGroupExpanded(int id, bool expanded);
  bool IsGroupExpanded(int id) const;
  // 0 system colours, 1 blue, 2 olive, 3 silver.
  void SetColorScheme(int scheme);
  // The 26 values of a scheme: gradient flag, background top and bottom, no-body flag, then
  // the 11 words of the ordinary block and the 11 of the special block.
  void SetColors(const std::array<DWORD, 26>& values);
  void Refresh();
  void RemoveItem(int id);

  // ---- state and colours
  int GetGradientBackground() const { return gradientBackground; }
  COLORREF GetBackgroundTop() const { return backgroundTop; }
  COLORREF GetBackgroundBottom() const { return backgroundBottom; }
  int GetNoBody() const { return noBody; }
  const PaneColorBlock& GetOrdinaryColors() const { return ordinary; }
  const PaneColorBlock& GetSpecialColors() const { return special; }
  int GetFocusId() const { return focusId; }
  int GetHotId() const { return hotId; }
  int GetPressedId() const { return pressedId; }
  int GetScrollPos() const { return scrollPos; }
  int GetScrollMax() const { return scrollMax; }
  int GetScrollPage() const { return scrollPage; }
  int GetContentHeight() const;
  int GetHeaderHeight() const { return headerHeight; }
  int GetCorner() const { return corner; }
  int GetMargin() const { return margin; }
  int ClientWidth() const;
  PaneItem* ItemOf(int id) const { return tree.ItemOf(id); }
  const PaneItemTree& GetTree() const { return tree; }
  // The item under a point of the window; kNone when none.
  int HitTest(int x, int y) const;
  void SetFrozen(bool on) { frozen = on ? 1 : 0; }

  // ---- the shared look of the headers
  const QFont& CaptionFont() const { return captionFont; }
  int ChildrenShown() const { return childrenShown; }
  int ItemsFocusable() const { return itemsFocusable; }
  int ScrollPosForItems() const { return scrollPos; }
  // Visible children of a group, in order.
  std::vector<int> ChildrenOf(int id) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;

 private:
  LRESULT OnVScroll(WPARAM code, LPARAM);
  void UpdateScrollBar();
  void ScrollTo(int position);
  void ClearHotAndFocus();
  void SetFocusItem(int id);
  // Keyboard targets: visible, focusable and able to take the focus.
  bool Qualifies(int id) const;
  int NextGroup(int fromTopIndex, int step) const;
  int FirstChild(int groupId, bool last) const;
  int SiblingChild(int childId, int step) const;
  bool OnKey(int key, bool shift);
  PaneGroup* GroupOf(int id) const;

  PaneItemTree tree;
  int focusId = kNone, hotId = kNone, pressedId = kNone;
  int frozen = 0;
  int scrollPos = 0;
  int scrollMax = 0, scrollPage = 0;
  int childrenShown = 1;
  int itemsFocusable = 1;
  int gradientBackground = 1;
  COLORREF backgroundTop = 0, backgroundBottom = 0;
  int noBody = 0;
  PaneColorBlock ordinary, special;
  int headerHeight;
  int corner = 5;
  int margin = 7;
  QFont captionFont;
  QScrollBar* scrollBar;
};

}  // namespace editor
