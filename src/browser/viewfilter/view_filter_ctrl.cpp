#include "browser/viewfilter/view_filter_ctrl.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>

#include "browser/viewfilter/view_filter.h"
#include "frames/browser.h"

CViewFilterCtrl::CViewFilterCtrl(CViewFilter* filter, QWidget* parent, UINT id)
    : ui::Wnd(parent), filter_(filter), text_(new QLineEdit(this)) {
  setObjectName(QStringLiteral("ViewFilter"));
  ui::SetControlId(this, id);
  text_->setReadOnly(true);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(text_);
  text_->installEventFilter(this);
  setGeometry(0, 0, 100, 100);
  show();
}

bool CViewFilterCtrl::eventFilter(QObject* watched, QEvent* event) {
  if (watched != text_ || event->type() != QEvent::KeyPress)
    return ui::Wnd::eventFilter(watched, event);
  const int key = static_cast<QKeyEvent*>(event)->key();
  IBrowser* browser = filter_ ? filter_->GetBrowser() : nullptr;
  if (!browser || (key != Qt::Key_Tab && key != Qt::Key_Backtab)) return false;
  if (key == Qt::Key_Tab)
    browser->FocusNextPane();
  else
    browser->FocusPreviousPane();
  return true;
}

void CViewFilterCtrl::Refresh() {
  text_->setText(filter_ ? QString::fromStdString(filter_->GetScopeText()) : QString());
}

bool CViewFilterCtrl::HasTextFocus() const {
  return text_->hasFocus();
}
