#include "browser/viewfilter/view_filter_ctrl.h"

#include <QHBoxLayout>
#include <QLineEdit>

#include "browser/viewfilter/view_filter.h"

CViewFilterCtrl::CViewFilterCtrl(CViewFilter* filter, QWidget* parent, UINT id)
    : ui::Wnd(parent), filter_(filter), text_(new QLineEdit(this)) {
  setObjectName(QStringLiteral("ViewFilter"));
  ui::SetControlId(this, id);
  text_->setReadOnly(true);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(text_);
  setGeometry(0, 0, 100, 100);
  show();
}

void CViewFilterCtrl::Refresh() {
  text_->setText(filter_ ? QString::fromStdString(filter_->GetScopeText()) : QString());
}

bool CViewFilterCtrl::HasTextFocus() const {
  return text_->hasFocus();
}
