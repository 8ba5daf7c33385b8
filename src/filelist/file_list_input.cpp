// The input side of the file list: its own keyboard navigation and Shift range selection in
// thumbnails and tiles, the left button (overlay icons, click on the label to rename),
// hot tracking while Ctrl is held, Ctrl+wheel sizing, type-ahead search, the delayed
// selection notice and in-place renaming with the name checked before the file is touched.
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QShowEvent>
#include <QWheelEvent>
#include <algorithm>

#include "filelist/file_list_controller_base.h"
#include "filelist/file_list_ctrl.h"
#include "foundation/controls/snake_ctrl.h"
#include "foundation/util/path_helpers.h"
#include "platform/utf8.h"

namespace {

bool IsNavigationKey(int key) {
  switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
      return true;
    default:
      return false;
  }
}

// Whether `name` starts with `prefix`, compared as a reader would: without regard to case,
// whole characters at a time.
bool StartsWithNoCase(const std::string& name, const QString& prefix) {
  return QString::fromStdString(name).startsWith(prefix, Qt::CaseInsensitive);
}

}  // namespace

// ---------------------------------------------------------------- rules

int CFileListCtrl::NavigateIndex(int key, int current, int count, int perRow, int rowsPerPage,
                                 bool filmstrip) {
  if (count <= 0 || !IsNavigationKey(key)) return -1;
  const int last = count - 1;
  const int r = std::max(1, perRow);
  const int page = r * std::max(1, rowsPerPage);
  switch (key) {
    case Qt::Key_Home:
      return 0;
    case Qt::Key_End:
      return last;
    case Qt::Key_Left:
      return std::max(current - 1, 0);
    case Qt::Key_Right:
      return std::min(current + 1, last);
    case Qt::Key_Up:
      return !filmstrip && current - r >= 0 ? current - r : current;
    case Qt::Key_Down:
      return !filmstrip && current + r < count ? current + r : current;
    case Qt::Key_PageUp:
      if (filmstrip) return 0;
      return current - page < 0 ? 0 : current - page;
    case Qt::Key_PageDown:
      if (filmstrip) return last;
      return current + page >= count ? last : current + page;
    default:
      return -1;
  }
}

std::string CFileListCtrl::HiddenExtension(const std::string& displayName, const std::string& path,
                                           bool folder) {
  if (folder) return {};
  const std::string fileName(foundation::GetFileNamePart(path));
  if (fileName.empty()) return {};
  if (QString::fromStdString(fileName).compare(QString::fromStdString(displayName),
                                               Qt::CaseInsensitive) == 0)
    return {};
  const std::size_t dot = fileName.rfind('.');
  return dot == std::string::npos ? std::string() : fileName.substr(dot);
}

std::string CFileListCtrl::LimitLabelText(std::string_view text, std::size_t maxBytes) {
  return std::string(platform::utf8::Cut(text, maxBytes));
}

// ---------------------------------------------------------------- keyboard

void CFileListCtrl::keyPressEvent(QKeyEvent* e) {
  const int key = e->key();
  inputModifiers_ = e->modifiers();
  if (controller_) controller_->OnListKeyDown(key, e->isAutoRepeat() ? kKeyRepeatFlag : 0);
  shiftDown_ = (e->modifiers() & Qt::ShiftModifier) != 0;
  if (controller_ && IsNavigationKey(key) &&
      (controller_->IsThumbnailsView() || controller_->IsTilesView())) {
    ExtendSelection(NavigateKey(key, GetNextItem(-1, ui::LVNI_FOCUSED)));
    e->accept();
    return;
  }
  // Shift+F10 opens the context menu of the focused item, as the menu key does.
  if (key == Qt::Key_F10 && (e->modifiers() & Qt::ShiftModifier) && controller_) {
    const int focused = GetNextItem(-1, ui::LVNI_FOCUSED);
    QPoint at(0, 0);
    if (focused >= 0) {
      const RECT r = GetItemRect(focused, ui::LVIR_ICON);
      at = viewport()->mapTo(this, QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    }
    controller_->ShowKeyboardContextMenu(at.x(), at.y());
    e->accept();
    return;
  }
  // The list's own F2 would open an editor this window never sees: open it here.
  if (key == Qt::Key_F2) {
    if ((GetStyle() & ui::LVS_EDITLABELS) != 0) BeginLabelEdit(GetNextItem(-1, ui::LVNI_FOCUSED));
    e->accept();
    return;
  }
  const QString typed = e->text();
  const bool character = !typed.isEmpty() && typed.at(0).isPrint() &&
                         !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
  if (character && typed != QStringLiteral(" ")) {
    // The list view's own search is not used: the window searches at idle time.
    KillTimer(kTypeAheadTimer);
    typeAhead_ += typed.toStdString();
    SetTimer(kTypeAheadTimer, kTypeAheadMs);
    e->accept();
    return;
  }
  ui::ListCtrl::keyPressEvent(e);
}

void CFileListCtrl::keyReleaseEvent(QKeyEvent* e) {
  inputModifiers_ = e->modifiers();
  if (e->key() == Qt::Key_Control) EndHotTracking(true);
  ui::ListCtrl::keyReleaseEvent(e);
}

int CFileListCtrl::NavigateKey(int key, int current) {
  const int count = controller_ ? controller_->GetItemCount(true) : GetItemCount();
  const bool filmstrip = controller_ && controller_->IsFilmstripMode();
  const int index = NavigateIndex(key, current, count, itemsPerRow_, rowsPerPage_, filmstrip);
  if (index < 0) return index;
  const bool ctrl = (inputModifiers_ & Qt::ControlModifier) != 0;
  if (index != current) {
    if (!shiftDown_ && !ctrl) {
      SetItemState(-1, 0, ui::LVIS_SELECTED);
      SetItemState(index, ui::LVIS_SELECTED, ui::LVIS_SELECTED);
    }
    if (current >= 0) SetItemState(current, 0, ui::LVIS_FOCUSED);
    SetItemState(index, ui::LVIS_FOCUSED, ui::LVIS_FOCUSED);
  }
  EnsureVisible(index, false);
  return index;
}

bool CFileListCtrl::ExtendSelection(int index) {
  if (index < 0) return false;
  if (!shiftDown_) {
    selectionAnchor_ = index;
    return false;
  }
  const int count = GetItemCount();
  if (count <= 0) return false;
  const int first = std::clamp(std::min(selectionAnchor_, index), 0, count - 1);
  const int last = std::clamp(std::max(selectionAnchor_, index), 0, count - 1);
  if (!(inputModifiers_ & Qt::ControlModifier)) {
    for (int i : GetSelectedItems())
      if (i < first || i > last) SetItemState(i, 0, ui::LVIS_SELECTED);
  }
  for (int i = first; i <= last; ++i) SetItemState(i, ui::LVIS_SELECTED, ui::LVIS_SELECTED);
  return true;
}

// ---------------------------------------------------------------- mouse

void CFileListCtrl::mousePressEvent(QMouseEvent* e) {
  const QPoint pos = e->position().toPoint();
  inputModifiers_ = e->modifiers();
  if (e->button() == Qt::RightButton) lastButtonDown_ = POINT{pos.x(), pos.y()};
  if (e->button() == Qt::LeftButton && LeftButtonDown(pos)) {
    e->accept();
    return;
  }
  ui::ListCtrl::mousePressEvent(e);
}

bool CFileListCtrl::LeftButtonDown(const QPoint& pos) {
  // A press while renaming only ends the edit (it commits or cancels as the editor decides).
  if (QLineEdit* edit = GetEditControl()) {
    QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(edit, &out);
    setFocus(Qt::MouseFocusReason);
    return true;
  }
  lastButtonDown_ = POINT{pos.x(), pos.y()};
  shiftDown_ = (inputModifiers_ & Qt::ShiftModifier) != 0;
  const int item = HitTest(pos);
  if (!controller_) return false;
  const POINT point{pos.x(), pos.y()};
  const bool drawn = controller_->IsThumbnailsView() || controller_->IsTilesView() ||
                     controller_->IsThumbsDetailsView();
  if (drawn && item >= 0 && item < controller_->GetItemCount(true)) {
    const RECT cell = GetThumbCellRect(item);
    const bool overlays = controller_->HasOverlays();
    if (overlays && controller_->OnListClick(item, cell, point)) return true;
    if (GetItemState(item, ui::LVIS_SELECTED) & ui::LVIS_SELECTED) {
      const RECT area = GetTextAreaRect();
      if (overlays && controller_->HitTestOverlay(
                          item, POINT{cell.left + area.left, cell.top + area.top}, point))
        return true;
      std::string name;
      controller_->GetItemDisplayName(item, name);
      // Renaming by a click is what the click-to-rename option switches on.
      if ((GetStyle() & ui::LVS_EDITLABELS) != 0 &&
          painter_.HitTest(point, POINT{cell.left, cell.top}, name, nullptr) ==
              ThumbnailPainter::kHitLabel) {
        setFocus(Qt::MouseFocusReason);
        BeginLabelEdit(item);
        return true;
      }
    }
  }
  const bool ownSelection = !controller_->IsDetailsView() && !controller_->IsThumbsDetailsView() &&
                            controller_->GetViewMode() != kViewList;
  if (ownSelection && ExtendSelection(item)) {
    setFocus(Qt::MouseFocusReason);
    return true;
  }
  return false;
}

void CFileListCtrl::mouseMoveEvent(QMouseEvent* e) {
  inputModifiers_ = e->modifiers();
  ui::ListCtrl::mouseMoveEvent(e);
}

void CFileListCtrl::wheelEvent(QWheelEvent* e) {
  inputModifiers_ = e->modifiers();
  if ((e->modifiers() & Qt::ControlModifier) && controller_)
    controller_->StepThumbSize(e->angleDelta().y() > 0);
  ui::ListCtrl::wheelEvent(e);
}

void CFileListCtrl::showEvent(QShowEvent* e) {
  ui::ListCtrl::showEvent(e);
  SetHotTrackNotify(true);
  if (!controller_) return;
  // The controller's idle processing runs this list's idle step under its list lock; the
  // step does nothing once the list is gone.
  controller_->SetIdleStep([list = QPointer<CFileListCtrl>(this)] {
    if (list) list->ProcessPendingInput();
  });
  // The insert mark of a drag over the list is painted over the items.
  SetOverlayPaint(
      [controller = controller_](QPainter& painter) { controller->PaintInsertMark(painter); });
}

LRESULT CFileListCtrl::OnMouseLeave(int, ui::NotifyHeader&) {
  EndHotTracking(false);
  return 0;
}

LRESULT CFileListCtrl::OnHotTrack(int, ui::NotifyHeader& header) {
  auto& track = static_cast<ui::NMLISTVIEW&>(header);
  if (!controller_ || !controller_->IsHotTracking() || !(inputModifiers_ & Qt::ControlModifier))
    return 0;
  const QPoint cursor = viewport()->mapToGlobal(QPoint(track.ptAction.x, track.ptAction.y));
  if (cursor.x() == lastHotTrackPos_.x && cursor.y() == lastHotTrackPos_.y) return 0;
  lastHotTrackPos_ = POINT{cursor.x(), cursor.y()};
  if (track.iItem != hotItem_) {
    const int old = hotItem_;
    hotItem_ = track.iItem;
    controller_->OnHotItemChanged(old, hotItem_);
  }
  TrackMouseLeave();
  return 0;
}

void CFileListCtrl::EndHotTracking(bool ctrlReleased) {
  if (!controller_) return;
  if (hotItem_ < 0 && !ctrlReleased) return;
  controller_->OnHotItemChanged(hotItem_, -1);
  hotItem_ = -1;
}

// ---------------------------------------------------------------- type-ahead and idle

void CFileListCtrl::OnTypeAheadTimer(UINT) {
  KillTimer(kTypeAheadTimer);
  typeAhead_.clear();
  typeAheadSearched_ = 0;
}

void CFileListCtrl::ProcessPendingInput() {
  if (selectionPending_) {
    selectionPending_ = false;
    if (controller_) controller_->OnSelectionChangedDelayed();
  }
  if (typeAhead_.size() <= typeAheadSearched_ || !controller_) return;
  typeAheadSearched_ = typeAhead_.size();
  const int focused = GetNextItem(-1, ui::LVNI_FOCUSED);
  const int start = focused + (platform::utf8::Count(typeAhead_) == 1 ? 1 : 0);
  if (start < 0) return;
  const int count = std::min(controller_->GetItemCount(true), GetItemCount());
  const QString prefix = QString::fromStdString(typeAhead_);
  auto matches = [&](int item) {
    std::string name;
    return controller_->GetItemDisplayName(item, name) && StartsWithNoCase(name, prefix);
  };
  int found = -1;
  for (int i = start; i < count && found < 0; ++i)
    if (matches(i)) found = i;
  for (int i = 0; i < std::min(focused, count) && found < 0; ++i)
    if (matches(i)) found = i;
  if (found < 0) return;
  SetItemState(-1, 0, ui::LVIS_SELECTED | ui::LVIS_FOCUSED);
  SetItemState(found, ui::LVIS_SELECTED | ui::LVIS_FOCUSED, ui::LVIS_SELECTED | ui::LVIS_FOCUSED);
  EnsureVisible(found, false);
  ExtendSelection(found);
}

// ---------------------------------------------------------------- renaming

QLineEdit* CFileListCtrl::BeginLabelEdit(int item) {
  if (item < 0) return nullptr;
  QLineEdit* edit = EditLabel(item);
  if (!edit) return nullptr;
  // A name is at most NAME_MAX bytes with the extension kept aside; a cut never splits a
  // character.
  const std::size_t limit = labelLimit_;
  QObject::connect(edit, &QLineEdit::textChanged, edit, [edit, limit](const QString& text) {
    const QByteArray bytes = text.toUtf8();
    if (std::size_t(bytes.size()) <= limit) return;
    const std::string kept =
        LimitLabelText(std::string_view(bytes.constData(), bytes.size()), limit);
    edit->setText(QString::fromStdString(kept));
  });
  if (controller_ && (controller_->IsThumbnailsView() || controller_->IsTilesView())) {
    labelEdit_.SetRect(labelEditRect_);
    labelEdit_.Subclass(edit);
  }
  return edit;
}

LRESULT CFileListCtrl::OnBeginLabelEdit(int, ui::NotifyHeader& header) {
  auto& info = static_cast<ui::LVDISPINFO&>(header);
  if (!controller_) return 1;
  const int item = info.iItem;
  const bool drawnCells = controller_->IsThumbnailsView() || controller_->IsTilesView();
  if (drawnCells && !controller_->AreLabelsShown()) return 1;
  if (!controller_->CanRenameItem(item) || !controller_->ItemExists(item)) return 1;
  std::string name, path;
  controller_->GetItemDisplayName(item, name);
  controller_->GetItemPath(item, path);
  info.text = name;
  const std::string extension = HiddenExtension(name, path, controller_->IsItemFolder(item));
  labelLimit_ = kMaxNameBytes > extension.size() ? kMaxNameBytes - extension.size() : 0;
  if (drawnCells) {
    const RECT cell = GetThumbCellRect(item);
    painter_.GetLabelEditRect(&labelEditRect_, name, POINT{cell.left, cell.top});
  }
  labelEditing_ = true;
  return 0;
}

LRESULT CFileListCtrl::OnEndLabelEdit(int, ui::NotifyHeader& header) {
  auto& info = static_cast<ui::LVDISPINFO&>(header);
  labelEditing_ = false;
  labelEdit_.Subclass(nullptr);
  if (controller_) {
    const DWORD style = GetStyle();
    SetStyle(controller_->IsClickToRename() ? (style | ui::LVS_EDITLABELS)
                                            : (style & ~ui::LVS_EDITLABELS));
  }
  if (!controller_ || !info.hasText) return 0;
  const int item = info.iItem;
  const std::string typed = LimitLabelText(info.text, kMaxNameBytes);
  std::string name, path;
  controller_->GetItemDisplayName(item, name);
  controller_->GetItemPath(item, path);
  // An unchanged name ends the edit: reopening it would only ask the same question again.
  if (typed == name) return 0;
  const std::string extension = HiddenExtension(name, path, controller_->IsItemFolder(item));
  if (foundation::ValidateFileName(GetSafeHwnd(), typed) &&
      controller_->RenameItem(item, typed + extension) == 0)
    return controller_->AreLabelsShown() ? 1 : 0;
  // Refused or failed: the editor opens again so the name can be corrected.
  SetTimer(kReopenEditTimer, 1);
  return 0;
}

void CFileListCtrl::OnReopenEditTimer(UINT) {
  KillTimer(kReopenEditTimer);
  BeginLabelEdit(GetNextItem(-1, ui::LVNI_FOCUSED));
}
