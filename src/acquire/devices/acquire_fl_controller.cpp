/*
 * Keeps one atomic check mark per item and ties the marks to the list window: clicks and the space
 * key change them, and the overlay drawing shows them. ResetChecks sizes the marks from the
 * subclass's item count, so it has to run again once the items are known; until then each index is
 * refused. Handlers for user input change the marks first and then call the callback, while
 * SetItemChecked on its own does not call it.
 */
#include "acquire/devices/acquire_fl_controller.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QThread>
#include <algorithm>

#include "app/settings/options.h"
#include "filelist/file_list_ctrl.h"
#include "ui/views/list_ctrl.h"

namespace acquire {
namespace {

bool OnWindowThread() {
  // Without a QApplication the answer is false, so SetItemChecked works in a process that has no
  // window.
  return QApplication::instance() && QThread::currentThread() == QApplication::instance()->thread();
}

}  // namespace

CAcquireFLController::CAcquireFLController(IBrowser* browser)
    : CFileListControllerBase(browser, 0) {}

CAcquireFLController::CAcquireFLController(DataManager* hub, app::COptions* options)
    : CFileListControllerBase(hub, options, 0) {}

CAcquireFLController::~CAcquireFLController() = default;

// ---------------------------------------------------------------- the list

CFileListCtrl* CAcquireFLController::List() const {
  return dynamic_cast<CFileListCtrl*>(GetListCtrl());
}

void CAcquireFLController::AttachList(CFileListCtrl* list) {
  if (!list) {
    SetListCtrl(nullptr, nullptr);
    return;
  }
  // A list that is already attached is not set again, but its items are still reloaded.
  if (GetListCtrl() != list) SetListCtrl(list, list->GetSafeHwnd());
  ReloadKeepFocus();
}

void CAcquireFLController::ReloadKeepFocus() {
  // With no focused item GetNextItem yields a negative index, which is raised to 0 so that the
  // reload starts from the first item.
  if (CFileListCtrl* list = List())
    list->ReloadItems(std::max(0, list->GetNextItem(-1, ui::LVNI_FOCUSED)));
}

void CAcquireFLController::InvalidateList() {
  if (CFileListCtrl* list = List()) list->viewport()->update();
}

void CAcquireFLController::ChecksChanged() {
  if (checksChanged_) checksChanged_();
}

SIZE CAcquireFLController::GetThumbSize() {
  SIZE size{80, 60};
  if (app::COptions* options = GetOptions()) {
    auto access = options->GetAcquireOptions().Access();
    // Stored sizes are held to 16 to 1024 pixels per side, so a stored width of 0 gives 16. The 80
    // by 60 default applies only when there are no options.
    size.cx = std::clamp(access->thumbSizeWidth, 16, 1024);
    size.cy = std::clamp(access->thumbSizeHeight, 16, 1024);
  }
  return size;
}

// ---------------------------------------------------------------- check marks

void CAcquireFLController::ResetChecks() {
  const int count = std::max(0, GetItemCount(true));
  // The count drops to 0 before the array is replaced and rises only after each new mark is set.
  // The release store pairs with the acquire load in MarkCount, so a thread that sees the new
  // count also sees the new array and its marks.
  markCount_.store(0, std::memory_order_release);
  auto marks = std::make_unique<std::atomic<std::int32_t>[]>(std::size_t(count));
  for (int i = 0; i < count; ++i) marks[std::size_t(i)].store(1, std::memory_order_relaxed);
  marks_ = std::move(marks);
  markCount_.store(count, std::memory_order_release);
}

bool CAcquireFLController::IsItemChecked(int item) const {
  if (item < 0 || item >= MarkCount()) return false;
  return marks_[std::size_t(item)].load(std::memory_order_acquire) != 0;
}

void CAcquireFLController::SetItemChecked(int item, bool checked) {
  if (item < 0 || item >= MarkCount()) return;
  marks_[std::size_t(item)].store(checked ? 1 : 0, std::memory_order_release);
  // The mark is stored from whichever thread calls, but the widget is touched only on the window's
  // thread. A caller elsewhere has to see to the repaint later.
  if (OnWindowThread()) InvalidateList();
}

void CAcquireFLController::SetAllChecked(bool checked) {
  for (int i = 0, n = MarkCount(); i < n; ++i)
    marks_[std::size_t(i)].store(checked ? 1 : 0, std::memory_order_release);
  InvalidateList();
  ChecksChanged();
}

int CAcquireFLController::GetCheckedCount() const {
  int count = 0;
  for (int i = 0, n = MarkCount(); i < n; ++i) count += IsItemChecked(i) ? 1 : 0;
  return count;
}

void CAcquireFLController::ToggleSelectedChecks(int item) {
  CFileListCtrl* list = List();
  if (!list || item < 0 || item >= MarkCount()) return;
  // The new value is fixed before the loop, because the loop usually changes this item as well. If
  // item 2 is checked and item 5 is not, toggling from 2 with both selected clears both.
  const bool value = !IsItemChecked(item);
  for (const int selected : list->GetSelectedItems()) SetItemChecked(selected, value);
}

RECT CAcquireFLController::GetCheckBoxRect(const RECT& cell) {
  // Right and bottom are exclusive: a cell with right 100 and top 10 gives a box from 84 to 100
  // across and 10 to 26 down.
  return RECT{cell.right - kCheckBoxSize, cell.top, cell.right, cell.top + kCheckBoxSize};
}

DirEntryRefCountPtr CAcquireFLController::GetSampleItem() {
  return GetItem(0);
}

// ---------------------------------------------------------------- mouse and keys

void CAcquireFLController::OnListKeyDown(int key, UINT /*flags*/) {
  CFileListCtrl* list = List();
  if (key != Qt::Key_Space || !list) return;
  // The focused item only decides the new value; if it is not selected itself, its own mark stays
  // as it was.
  const int focused = list->GetNextItem(-1, ui::LVNI_FOCUSED);
  if (focused < 0) return;
  ToggleSelectedChecks(focused);
  ChecksChanged();
}

bool CAcquireFLController::OnListClick(int item, const RECT& cell, POINT point) {
  const RECT box = GetCheckBoxRect(cell);
  const bool inBox =
      point.x >= box.left && point.x < box.right && point.y >= box.top && point.y < box.bottom;
  bool consumed = false;
  if (inBox && item >= 0 && item < MarkCount()) {
    // A click on a selected item's box changes the whole selection and keeps it.
    CFileListCtrl* list = List();
    if (list && (list->GetItemState(item, ui::LVIS_SELECTED) & ui::LVIS_SELECTED)) {
      ToggleSelectedChecks(item);
      consumed = true;
    } else {
      SetItemChecked(item, !IsItemChecked(item));
    }
    ChecksChanged();
  }
  // Unlike update(), which queues the painting, repaint() draws before the handler returns.
  if (CFileListCtrl* list = List()) list->viewport()->repaint();
  return consumed;
}

// ---------------------------------------------------------------- drawing

void CAcquireFLController::DrawItemOverlays(int item, QPainter& dc, const RECT& area,
                                            bool /*selected*/) {
  const RECT box = GetCheckBoxRect(area);
  QStyleOptionButton option;
  option.rect = QRect(box.left, box.top, box.right - box.left, box.bottom - box.top);
  option.state =
      QStyle::State_Enabled | (IsItemChecked(item) ? QStyle::State_On : QStyle::State_Off);
  CFileListCtrl* list = List();
  QWidget* widget = list ? list->viewport() : nullptr;
  QStyle* style = widget ? widget->style() : QApplication::style();
  style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &dc, widget);
}

}  // namespace acquire
