#pragma once
// CCompareListBar: the comparator's docking list of compared pictures. It holds the list
// (CAddFileView), the list's thumbnail loader and the button strip (Tag all, Untag all, OK,
// Cancel), and carries what the list tells the comparator to the comparator's window.
#include <QWidget>
#include <memory>

#include "platform/wintypes.h"
#include "ui/frame/dock_pane.h"

class QPushButton;

namespace viewer {

class CAddFileView;
class CThumbLoader;

inline constexpr UINT kCompareListBarId = 59650;
inline constexpr UINT kCompareListCaption = 818;
inline constexpr UINT WM_COMPARE_CLOSE_KEEP_TAGGED = 0x0400 + 405;

// Commands of the strip's buttons.
inline constexpr UINT CMP_LIST_TAG_ALL = 23079;
inline constexpr UINT CMP_LIST_UNTAG_ALL = 23080;
inline constexpr UINT CMP_LIST_OK = 23081;
inline constexpr UINT CMP_LIST_CANCEL = 23082;

class CCompareListBar;

// The strip of four buttons under the list.
class CCompareListButtons : public QWidget {
 public:
  static constexpr int kHeight = 22;
  explicit CCompareListButtons(CCompareListBar& bar, QWidget* parent);
  QPushButton* GetButton(UINT id) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QPushButton* buttons_[4] = {};
};

class CCompareListBar : public ui::DockPane {
 public:
  explicit CCompareListBar(QWidget* parent);
  ~CCompareListBar() override;

  // The comparator window the bar talks to; until it is set, nothing is sent.
  void SetFrame(ui::Window* frame) { frame_ = frame; }
  ui::Window* GetFrame() const { return frame_; }
  CAddFileView* GetList() const { return list_; }
  CThumbLoader* GetLoader() const { return loader_.get(); }
  CCompareListButtons* GetButtons() const { return buttons_; }

  LRESULT SendToFrame(UINT msg, WPARAM wParam, LPARAM lParam);
  void PostToFrame(UINT msg);
  void OnButton(UINT id);

 private:
  ui::Window* frame_ = nullptr;
  std::unique_ptr<CThumbLoader> loader_;
  CAddFileView* list_ = nullptr;
  CCompareListButtons* buttons_ = nullptr;
};

}  // namespace viewer
