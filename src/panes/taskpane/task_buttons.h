#pragma once
// The buttons of the task pane: a label with an icon that runs a command in the browser
// frame, a button that opens a pop-up menu (alone or beside its own command), the overflow
// button of a task list, and the larger buttons and separators of the navigation strip.
// The lists lay the buttons out, tell them where to draw, hit-test them and let them run;
// a button keeps the rectangle it was last drawn in, its hot and disabled flags and the
// size of its text.
#include <QImage>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/wintypes.h"
#include "resources/menus.h"

class QMenu;
class QPainter;
class QPoint;
class QWidget;
struct CPicoraCommand;

// Loads the icons the buttons show and draws them alpha-blended, greyed or darkened.
class CTaskIconPainter {
 public:
  static constexpr UINT kFallbackIcon = 357;
  // The icon with the id at size x size (straight alpha), or icon 357 when there is none.
  QImage Load(UINT iconId, int size) const;
  // look: foundation::kLookGrey, kLookNormal or kLookDark.
  void Draw(QPainter& dc, const QImage& icon, int x, int y, int look) const;
};

// Hit-test answers.
inline constexpr int kHitCommand = 0;
inline constexpr int kHitArrow = 1;
inline constexpr int kHitOutside = 2;

class CDDBarButton {
 public:
  // Text from the string entry of the command id: its second line when there is one, else
  // the first; single "&" removed, "&&" kept.
  CDDBarButton(UINT commandId, int category);
  virtual ~CDDBarButton() = default;
  CDDBarButton(const CDDBarButton&) = delete;
  CDDBarButton& operator=(const CDDBarButton&) = delete;

  virtual int GetWidth() const;
  virtual void Draw(QPainter& dc, RECT rc, bool pressed, const CTaskIconPainter& painter,
                    bool storeRect);
  virtual int HitTest(int x, int y) const;
  // Runs the command in the host frame, unless it is disabled or the frame has no handler
  // for it. `list` is the window clicked and (x, y) the click in its client coordinates.
  virtual void Execute(QWidget* host, QWidget* list, int x, int y);

  void SetTextSize(SIZE size) { textSize_ = size; }
  SIZE GetTextSize() const { return textSize_; }
  void SetDisabled(bool on) { disabled_ = on; }
  bool IsDisabled() const { return disabled_; }
  void SetHot(bool on) { hot_ = on; }
  bool IsHot() const { return hot_; }
  UINT GetCommandId() const { return commandId_; }
  UINT GetIconId() const { return iconId_; }
  RECT GetRect() const { return rect_; }
  const std::string& GetText() const { return text_; }
  int GetCategory() const { return category_; }
  virtual bool IsMenuButton() const { return false; }
  virtual bool IsSeparator() const { return false; }

  // A label's text with every single "&" removed; a doubled one stays as it is.
  static std::string RemoveMnemonics(const std::string& text);
  // The label of a command: the second non-empty line of its string entry, else the first.
  static std::string CommandLabel(UINT commandId);

 protected:
  // The hot fill (pressed: one pixel down and right, dark to light) and the frame.
  void DrawHotBackground(QPainter& dc, RECT& rc, bool pressed) const;
  // Sends `id` to the host frame through its command routing.
  static bool SendCommand(QWidget* host, UINT id);

  std::string text_;
  SIZE textSize_{0, 0};
  UINT commandId_ = 0;
  UINT iconId_ = 0;
  RECT rect_{0, 0, 0, 0};
  bool hot_ = false;
  bool disabled_ = false;
  int category_ = 0;
};

// A button with a pop-up menu: a split button when it has a command (the command from its
// main part, the menu from the arrow in its last 8 pixels), else the menu wherever clicked.
class CDDBarMenuButton : public CDDBarButton {
 public:
  CDDBarMenuButton(UINT commandId, int category, resources::MenuItem popup);
  CDDBarMenuButton(const std::string& text, int category, resources::MenuItem popup, UINT iconId);

  int GetWidth() const override;
  void Draw(QPainter& dc, RECT rc, bool pressed, const CTaskIconPainter& painter,
            bool storeRect) override;
  int HitTest(int x, int y) const override;
  void Execute(QWidget* host, QWidget* list, int x, int y) override;
  bool IsMenuButton() const override { return true; }

  const resources::MenuItem& GetPopup() const { return popup_; }
  // A menu of the pop-up's items, routed to `host`.
  QMenu* BuildPopup(QWidget* host, QWidget* parent) const;

 protected:
  void DrawArrow(QPainter& dc, int left, int middle, bool disabled) const;
  resources::MenuItem popup_;
};

// The overflow button of a task list: a menu of the entries that do not fit.
class CDDBarCustomizeButton : public CDDBarButton {
 public:
  explicit CDDBarCustomizeButton(QWidget* ownerList);
  void DrawCustomize(QPainter& dc, RECT rc, bool pressed, const CTaskIconPainter& painter);
  void Execute(QWidget* host, QWidget* list, int x, int y) override;
  void SetItems(const std::vector<CPicoraCommand*>& entries) { items_ = entries; }
  const std::vector<CPicoraCommand*>& GetItems() const { return items_; }
  void ClearRect() { rect_ = RECT{0, 0, 0, 0}; }
  // The overflow menu as Execute shows it (routed to `host`).
  QMenu* BuildMenu(QWidget* host) const;

 private:
  QWidget* ownerList_;
  std::vector<CPicoraCommand*> items_;
};

// A button of the navigation strip: a 24-pixel icon above its label.
class CNavBarButton : public CDDBarButton {
 public:
  explicit CNavBarButton(UINT commandId) : CDDBarButton(commandId, 0) {}
  int GetWidth() const override;
  void Draw(QPainter& dc, RECT rc, bool pressed, const CTaskIconPainter& painter,
            bool storeRect) override;
  // The icon and label of a navigation button, shared with the strip's menu button.
  static void DrawNavFace(const CDDBarButton& button, QPainter& dc, const RECT& rc,
                          const CTaskIconPainter& painter);
};

// The strip's menu button: text and icon from its id; it always opens its pop-up.
class CNavBarMenuButton : public CDDBarMenuButton {
 public:
  CNavBarMenuButton(UINT id, resources::MenuItem popup);
  int GetWidth() const override;
  void Draw(QPainter& dc, RECT rc, bool pressed, const CTaskIconPainter& painter,
            bool storeRect) override;
};

class CNavBarSeperator : public CNavBarButton {
 public:
  CNavBarSeperator() : CNavBarButton(0) {}
  int GetWidth() const override { return 2; }
  void Draw(QPainter& dc, RECT rc, bool pressed, const CTaskIconPainter& painter,
            bool storeRect) override;
  int HitTest(int, int) const override { return kHitOutside; }
  bool IsSeparator() const override { return true; }
};
