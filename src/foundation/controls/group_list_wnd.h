#pragma once
// CGroupListWnd: a vertically scrolling list of captioned, collapsible groups. Each group is
// a caption button over the windows attached to it; a click on the caption folds the group
// away or opens it again, and a hidden group takes no room at all. The list lays its groups
// out top to bottom, at the viewport's width, below a top margin.
#include <QScrollArea>
#include <array>
#include <string>
#include <vector>

#include "platform/wintypes.h"

class QToolButton;
class QVBoxLayout;

namespace foundation {

class CGroupListWnd : public QScrollArea {
 public:
  static constexpr int kColorCount = 26;
  // The entries of the colour set the list paints with.
  enum ColorIndex : int {
    kColorBackground = 0,
    kColorCaption = 1,
    kColorCaptionText = 2,
    kColorCaptionHot = 3,
    kColorCaptionHotText = 4,
    kColorBorder = 5,
    kColorGroupBackground = 6,
  };
  using ColorSet = std::array<COLORREF, kColorCount>;

  explicit CGroupListWnd(QWidget* parent = nullptr);

  // A new group captioned `title`, expanded and visible; its id.
  int AddGroup(const std::string& title);
  // Re-parents the window into the group and lays the list out; false for an unknown group.
  bool AttachChild(int group, QWidget* child);
  // Shows or hides the group (its caption, and its windows when `withChildren`); true when
  // anything changed.
  bool SetGroupVisible(int group, bool visible, bool withChildren = true);
  bool IsGroupVisible(int group) const;
  void ExpandGroup(int group, bool expand);
  bool IsGroupExpanded(int group) const;
  int GetGroupCount() const { return int(groups_.size()); }
  // The caption button of a group (what a click folds); null for an unknown group.
  QToolButton* GetCaptionButton(int group) const;

  const ColorSet& GetColors() const { return colors_; }
  void SetColors(const ColorSet& colors);
  int GetCaptionHeight() const { return captionHeight_; }
  void SetCaptionHeight(int height);
  int GetMargin() const { return margin_; }
  void SetMargin(int margin);

 private:
  struct Group {
    QToolButton* caption = nullptr;
    std::vector<QWidget*> children;
    bool expanded = true;
    bool visible = true;
  };
  const Group* Find(int group) const;
  Group* Find(int group);
  void ApplyGroup(Group& group);
  void ApplyColors();
  int CaptionHeightFor(const QToolButton* caption) const;

  QWidget* content_;
  QVBoxLayout* layout_;
  std::vector<Group> groups_;
  ColorSet colors_{};
  int captionHeight_;
  int margin_ = 7;
};

}  // namespace foundation
