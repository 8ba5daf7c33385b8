/*
 * Builds the common shell of a Properties page, a bold header over an etched line and then a
 * two-column grid of read-only fields, and reads field texts back by control id. MakeLayout comes
 * first, since it installs the page's layout and returns the grid that AddField fills row by row.
 * The id given to a field there is the one FieldText looks up later.
 */
#include "properties/property_page.h"

#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr UINT kHeaderId = 3366;
constexpr UINT kEtchedLineId = 3620;

}  // namespace

CPropertyDialog::CPropertyDialog(UINT templateId, CPropertyPageHost& host, QWidget* parent)
    : ui::Wnd(parent), host_(host), templateId_(templateId) {
  setObjectName(QString("PropertyPage%1").arg(templateId));
  hide();
}

// The size hint is read once, so a page must have all its rows before this is first called; rows
// added later do not change the answer.
int CPropertyDialog::GetPageHeight() {
  if (!pageHeightKnown_) {
    pageHeight_ = sizeHint().height();
    pageHeightKnown_ = 1;
  }
  return pageHeight_;
}

void CPropertyDialog::AddHeader(QBoxLayout* column, const QString& header) {
  auto* title = new QLabel(header, this);
  ui::SetControlId(title, kHeaderId);
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  column->addWidget(title);
  auto* line = new QFrame(this);
  ui::SetControlId(line, kEtchedLineId);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  column->addWidget(line);
}

QGridLayout* CPropertyDialog::MakeLayout(const std::string& header) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(7, 7, 7, 7);
  column->setSpacing(4);
  AddHeader(column, QString::fromStdString(header));
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(3);
  // Only the field column takes spare width; the labels keep their natural width.
  grid->setColumnStretch(1, 1);
  column->addLayout(grid);
  return grid;
}

QLineEdit* CPropertyDialog::MakeField(UINT id) {
  auto* edit = new QLineEdit(this);
  ui::SetControlId(edit, id);
  edit->setReadOnly(true);
  edit->setFrame(false);
  return edit;
}

QLineEdit* CPropertyDialog::AddField(QGridLayout* grid, int row, const std::string& label,
                                     UINT id) {
  QLineEdit* edit = MakeField(id);
  if (!label.empty()) grid->addWidget(new QLabel(QString::fromStdString(label), this), row, 0);
  // With a label the field sits in column 1; with an empty one it starts in column 0 and spans
  // both.
  grid->addWidget(edit, row, label.empty() ? 0 : 1, 1, label.empty() ? 2 : 1);
  return edit;
}

void CPropertyDialog::keyPressEvent(QKeyEvent* event) {
  // Enter never ends a page: it is a window of the pane, not a dialog.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    return;
  }
  ui::Wnd::keyPressEvent(event);
}

// A missing control and one that is neither a line edit nor a label both give an empty string,
// just as an empty field does.
std::string FieldText(const QWidget* page, UINT id) {
  const QWidget* control = ui::FindControl(page, id);
  if (auto* edit = qobject_cast<const QLineEdit*>(control)) return edit->text().toStdString();
  if (auto* label = qobject_cast<const QLabel*>(control)) return label->text().toStdString();
  return {};
}
