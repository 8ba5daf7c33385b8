/*
 * Keeps a button's choices and its pop-up in step: the button owns the texts and values, and the
 * pop-up copies them into check boxes on opening and writes the states back on closing. DropDown
 * starts that round, and Enter, Escape and a click outside all end it in CloseAndStore. The icon
 * combo box keeps the resource id as its items' data, so lookup, selection and the dialog exchange
 * work on ids and not on positions.
 */
#include "foundation/controls/icon_controls.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHideEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QScreen>
#include <stdexcept>

#include "foundation/controls/theme.h"
#include "resources/strings.h"
#include "ui/data_exchange.h"
#include "ui/dialog.h"
#include "ui/draw.h"
#include "ui/icons.h"
#include "ui/views/list_ctrl.h"
#include "ui/window.h"

namespace foundation {

// ---------------------------------------------------------------- CIconButton

CIconButton::CIconButton(QWidget* parent) : ui::Button({}, parent) {}

int CIconButton::SetThemedIcon(const QIcon& icon) {
  setIcon(icon);
  if (ThemeApi::IsAppThemed()) {
    // The themed button shows the image at the icon's own size, centred.
    const QList<QSize> sizes = icon.availableSizes();
    // An icon that reports no sizes leaves the button's current icon size as it was.
    if (!sizes.isEmpty()) setIconSize(sizes.front());
    themedImage_ = true;
    return 0;
  }
  themedImage_ = false;
  return 1;
}

// Clears only an image set while themed. An icon set in classic mode stays, because themedImage_
// is false then.
void CIconButton::FreeThemedIcon() {
  if (!themedImage_) return;
  setIcon(QIcon());
  themedImage_ = false;
}

void CIconButton::SetToolTip(UINT stringId, bool activate) {
  const std::string text = resources::LoadString(stringId);
  // An id without text returns before setToolTip, so a tip set earlier stays; a text with
  // `activate` false clears it.
  if (text.empty()) return;
  setToolTip(activate ? QString::fromStdString(text) : QString());
}

// ---------------------------------------------------------------- CChoiceWindow

CChoiceWindow::CChoiceWindow(CChoiceWindowBtn* owner, int placement)
    : QWidget(owner, Qt::Popup | Qt::FramelessWindowHint), owner_(owner), placement_(placement) {
  // The object name ties the style rule to this window, so that the list inside does not get the
  // border too.
  setObjectName("ChoiceWindow");
  setStyleSheet("#ChoiceWindow { border: 1px solid palette(shadow); }");
  list_ = new ui::ListCtrl(this);
  ui::SetControlId(list_, kListId);
  list_->SetView(ui::LVS_REPORT);
  list_->SetStyle(ui::LVS_NOCOLUMNHEADER);
  list_->SetExtendedStyle(ui::LVS_EX_CHECKBOXES);
  // The column starts with no width; FillAndPlace sets it once the window's size is known.
  list_->InsertColumn(0, "", ui::LVCFMT_LEFT, 0);
  list_->installEventFilter(this);
  list_->SetBkColor(ui::GetSysColor(ui::COLOR_BTNFACE));
}

// Rebuilds the list from the owner on each opening, so choices added, removed or changed in
// between show up. The rows must be in before the measuring, as the height comes from the bottom
// of the last row and the label offset from the first.
void CChoiceWindow::FillAndPlace() {
  list_->DeleteAllItems();
  const QFontMetrics fm(list_->font());
  int widest = 0;
  for (int i = 0; i < owner_->GetChoiceCount(); ++i) {
    list_->InsertItem(i, owner_->GetChoiceText(i));
    list_->SetCheck(i, owner_->GetChoiceValue(i) != 0);
    widest =
        std::max(widest, fm.horizontalAdvance(QString::fromStdString(owner_->GetChoiceText(i))));
  }
  const int count = list_->GetItemCount();
  const int content = count > 0 ? list_->GetItemRect(count - 1, ui::LVIR_BOUNDS).bottom : 0;
  const int labelLeft = count > 0 ? list_->GetItemRect(0, ui::LVIR_LABEL).left : 0;
  const int frame = 2;  // one pixel of border on each side
  // At least as wide as the button. With a button of 60, a widest text of 100 and labels starting
  // at 20, the width is max(60, 100 + 2 + 20 + 8) = 130.
  const int width = std::max(owner_->width(), widest + frame + labelLeft + 8);
  const int height = frame + content + list_->frameWidth() * 2;
  QPoint at = placement_ == 0 ? owner_->mapToGlobal(QPoint(0, owner_->height()))
                              : owner_->mapToGlobal(QPoint(owner_->width(), 0));
  if (placement_ == 1) {
    // Kept inside the work area of the button's screen.
    if (QScreen* screen = owner_->screen()) {
      const QRect work = screen->availableGeometry();
      // QRect::right() is the last pixel inside, hence the + 1. With right() = 1919, x = 1850 and
      // width 130, the window would end at 1980, so x moves left by 1980 - 1919 - 1 = 60 to 1790.
      if (at.x() + width > work.right() + 1) at.rx() -= at.x() + width - work.right() - 1;
      if (at.y() + height > work.bottom() + 1) at.ry() -= at.y() + height - work.bottom() - 1;
    }
  }
  setGeometry(at.x(), at.y(), width, height);
  list_->setGeometry(1, 1, width - frame, height - frame);
  list_->SetColumnWidth(0, list_->viewport()->width());
}

void CChoiceWindow::CloseAndStore() {
  // hide() below raises hideEvent, which calls back here; the flag keeps the states from being
  // stored twice.
  if (storing_) return;
  storing_ = true;
  // Bounded by both counts, as the owner's choices may have changed since the list was filled and
  // SetChoiceValue throws on a bad index. Any non-zero value comes back as 1: a choice added with
  // 5 and left checked is stored as 1.
  for (int i = 0; i < list_->GetItemCount() && i < owner_->GetChoiceCount(); ++i)
    owner_->SetChoiceValue(i, list_->GetCheck(i) ? 1 : 0);
  hide();
  storing_ = false;
}

void CChoiceWindow::keyPressEvent(QKeyEvent* e) {
  // Enter and Escape both close and keep the changes made so far.
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape) {
    CloseAndStore();
    return;
  }
  QWidget::keyPressEvent(e);
}

// DropDown gives the focus to the list, so the closing keys arrive there first. They are caught
// here before the list handles them, and true ends their delivery.
bool CChoiceWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
      CloseAndStore();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void CChoiceWindow::hideEvent(QHideEvent* e) {
  // A click outside closes the pop-up: its check states are kept as well.
  QWidget::hideEvent(e);
  // False only when the window was hidden from outside CloseAndStore, so the states still have to
  // be stored.
  if (!storing_) CloseAndStore();
}

// ---------------------------------------------------------------- CChoiceWindowBtn

CChoiceWindowBtn::CChoiceWindowBtn(QWidget* parent, int placement, bool autoEnable)
    : CIconButton(parent), placement_(placement), autoEnable_(autoEnable) {
  connect(this, &QPushButton::clicked, this, [this] { DropDown(); });
  UpdateEnabled();
}

CChoiceWindowBtn::~CChoiceWindowBtn() {
  // As a child of the button the window would otherwise be deleted by the QWidget base, after
  // choices_ is gone. The QPointer is null if the window was never made or has already been
  // deleted.
  delete window_;
}

void CChoiceWindowBtn::UpdateEnabled() {
  // With auto-enable the button is usable exactly while it has choices, so it starts disabled and
  // each change of the list has to call this.
  if (autoEnable_) setEnabled(!choices_.empty());
}

void CChoiceWindowBtn::AddChoice(const std::string& text, int value) {
  choices_.push_back(Choice{value, text});
  UpdateEnabled();
}

int CChoiceWindowBtn::GetChoiceValue(int index) const {
  if (index < 0 || std::size_t(index) >= choices_.size())
    throw std::out_of_range("choice index out of range");
  return choices_[std::size_t(index)].value;
}

void CChoiceWindowBtn::SetChoiceValue(int index, int value) {
  if (index < 0 || std::size_t(index) >= choices_.size())
    throw std::out_of_range("choice index out of range");
  choices_[std::size_t(index)].value = value;
}

void CChoiceWindowBtn::RemoveAllChoices() {
  while (!choices_.empty()) {
    choices_.erase(choices_.begin());
    UpdateEnabled();
  }
}

void CChoiceWindowBtn::DropDown() {
  // Made on the first opening and reused afterwards; it is filled and placed before show() so that
  // it appears at its final size and position.
  if (!window_) window_ = new CChoiceWindow(this, placement_);
  window_->FillAndPlace();
  window_->show();
  window_->GetList()->setFocus();
}

// ---------------------------------------------------------------- CSmallIconComboBox

CSmallIconComboBox::CSmallIconComboBox(QWidget* parent)
    : ui::ComboBox(Kind::DropList, false, parent) {
  setIconSize(QSize(16, 16));
  setMinimumHeight(18);
}

int CSmallIconComboBox::AddIcon(UINT resourceId) {
  const QIcon icon = ui::LoadIcon(resourceId);
  if (icon.isNull()) return -1;
  // Adding an item selects nothing, as the list's first item would be selected otherwise.
  const bool noSelection = GetCurSel() < 0;
  const int index = AddString(std::string());
  setItemIcon(index, QIcon(icon.pixmap(16, 16)));
  SetItemData(index, resourceId);
  if (noSelection) SetCurSel(-1);
  return index;
}

int CSmallIconComboBox::SelectIcon(UINT resourceId) {
  for (int i = 0; i < count(); ++i) {
    // The first match wins when an id was added twice. Without a match the current selection is
    // left alone.
    if (GetItemData(i) == resourceId) {
      SetCurSel(i);
      return i;
    }
  }
  return -1;
}

UINT CSmallIconComboBox::GetSelectedIconId() const {
  const int selected = GetCurSel();
  return selected < 0 ? 0 : UINT(GetItemData(selected));
}

void DDX_IconId(ui::DataExchange& dx, UINT controlId, UINT& iconId) {
  // The cast also gives null for a control of another class; iconId then keeps its value in both
  // directions.
  auto* combo = dynamic_cast<CSmallIconComboBox*>(dx.GetDialog().GetDlgItem(controlId));
  if (!combo) return;
  if (dx.IsSaving())
    iconId = combo->GetSelectedIconId();
  else
    combo->SelectIcon(iconId);
}

}  // namespace foundation
