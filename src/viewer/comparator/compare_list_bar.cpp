/*
 * Builds the docking bar out of a picture list above a strip of four buttons, and passes their
 * actions on. A click on the strip arrives in OnButton with the button's command id: the two tag
 * commands act on the list directly, while OK and Cancel go to the comparator's window. That
 * window is set from outside and may be absent, so each path to it checks the pointer first. The
 * bar owns the thumbnail loader and lends it to the list, which must let go of it before the
 * loader is destroyed.
 */
#include "viewer/comparator/compare_list_bar.h"

#include <QFontDatabase>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "resources/strings.h"
#include "viewer/comparator/add_file_view.h"
#include "viewer/comparator/thumb_cache.h"

namespace viewer {

namespace {

constexpr UINT kListControlId = 104;
constexpr UINT kStripControlId = 59648;
constexpr int kButtonWidth = 80;

struct ListButton {
  UINT text, id;
};
// The order is part of the layout: resizeEvent puts entries 0 and 1 at the left and entries 2 and
// 3 at the right. The constructor copies the same positions into buttons_.
constexpr ListButton kButtons[] = {
    {23015, CMP_LIST_TAG_ALL},
    {23017, CMP_LIST_UNTAG_ALL},
    {23022, CMP_LIST_OK},
    {23020, CMP_LIST_CANCEL},
};

}  // namespace

// ---------------------------------------------------------------- the strip

CCompareListButtons::CCompareListButtons(CCompareListBar& bar, QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Button);
  setFixedHeight(kHeight);
  for (int i = 0; i < 4; ++i) {
    auto* button =
        new QPushButton(QString::fromStdString(resources::LoadString(kButtons[i].text)), this);
    button->setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    ui::SetControlId(button, kButtons[i].id);
    const UINT id = kButtons[i].id;
    // The id is captured by value because the loop variable is gone when the click comes. The bar
    // is captured by reference, so it has to outlive the strip.
    QObject::connect(button, &QPushButton::clicked, this, [&bar, id] { bar.OnButton(id); });
    buttons_[i] = button;
  }
}

QPushButton* CCompareListButtons::GetButton(UINT id) const {
  for (QPushButton* button : buttons_)
    if (ui::ControlId(button) == id) return button;
  return nullptr;
}

// The strip has no layout object, so the buttons are placed by hand on each resize. The left pair
// is as wide as its text plus 12 pixels, but at least 16; the right pair has a fixed width and
// keeps to the right edge. In a strip 298 pixels wide, OK starts at 138 and Cancel at 218.
void CCompareListButtons::resizeEvent(QResizeEvent*) {
  const int top = height() - 21;
  int x = 0;
  for (int i = 0; i < 2; ++i) {
    const int width =
        std::max(16, buttons_[i]->fontMetrics().horizontalAdvance(buttons_[i]->text()) + 12);
    buttons_[i]->setGeometry(x, top, width, kHeight);
    x += width;
  }
  buttons_[2]->setGeometry(width() - 2 * kButtonWidth, top, kButtonWidth, kHeight);
  buttons_[3]->setGeometry(width() - kButtonWidth, top, kButtonWidth, kHeight);
}

// ---------------------------------------------------------------- the bar

CCompareListBar::CCompareListBar(QWidget* parent)
    : ui::DockPane(kCompareListBarId, resources::LoadString(kCompareListCaption), parent),
      loader_(std::make_unique<CThumbLoader>()) {
  auto* content = new QWidget(this);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(1, 1, 1, 0);
  column->setSpacing(0);
  list_ = new CAddFileView(*this, content);
  ui::SetControlId(list_, kListControlId);
  list_->SetThumbnailSize(100, 80, 8, true);
  list_->SetViewMode(kThumbViewMode);
  list_->SetLoader(loader_.get());
  buttons_ = new CCompareListButtons(*this, content);
  ui::SetControlId(buttons_, kStripControlId);
  // The stretch factor gives the list all spare height, while the strip keeps its fixed height.
  column->addWidget(list_, 1);
  column->addWidget(buttons_);
  SetContent(content);
  resize(300, 205);
}

CCompareListBar::~CCompareListBar() {
  // The thread goes before the list it posts to.
  if (list_) list_->SetLoader(nullptr);
  loader_.reset();
}

// The result is 0 when no window is set, which a caller can't tell from a window that answered 0.
LRESULT CCompareListBar::SendToFrame(UINT msg, WPARAM wParam, LPARAM lParam) {
  return frame_ ? frame_->SendMessage(msg, wParam, lParam) : 0;
}

void CCompareListBar::PostToFrame(UINT msg) {
  if (frame_) frame_->PostMessage(msg);
}

void CCompareListBar::OnButton(UINT id) {
  switch (id) {
    case CMP_LIST_TAG_ALL:
      list_->TagAll(true);
      return;
    case CMP_LIST_UNTAG_ALL:
      list_->TagAll(false);
      return;
    case CMP_LIST_OK:
      // Posted and not sent, so the window deals with it after this click handler has returned.
      PostToFrame(WM_COMPARE_CLOSE_KEEP_TAGGED);
      return;
    case CMP_LIST_CANCEL:
      if (frame_) frame_->GetWidget()->close();
      return;
    default:
      return;
  }
}

}  // namespace viewer
