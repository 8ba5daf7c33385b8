#include "ui/frame/status_bar.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QProgressBar>

#include "resources/strings.h"

namespace ui {
namespace {

// The height of a pane's line whatever it shows: an empty pane, a Latin text and one in the
// program's Chinese (drawn from a taller fallback font) all give the bar one height, so the
// docks above it never move by a pixel when a pane's text changes.
int LineHeight(const QLabel* label) {
  QLabel sample(QString::fromUtf8("Ag總計"));
  sample.setFont(label->font());
  return sample.sizeHint().height();
}

}  // namespace

StatusBar::StatusBar(QWidget* parent) : QStatusBar(parent) {
  setObjectName("statusbar");
  // Panes that do not fit are cut at the right edge: their widths never make the window
  // wider (a bar asking for its panes' width would widen the frame with every long name).
  setMinimumWidth(1);
}

void StatusBar::SetIndicators(const std::vector<UINT>& ids) {
  for (auto& p : panes_) {
    removeWidget(p.box);
    delete p.box;
  }
  panes_.clear();
  for (UINT id : ids) {
    Pane p;
    p.id = id;
    p.box = new QWidget(this);
    auto* layout = new QHBoxLayout(p.box);
    layout->setContentsMargins(0, 0, 0, 0);
    p.label = new QLabel(p.box);
    p.label->setMinimumHeight(LineHeight(p.label));
    layout->addWidget(p.label, 1);
    if (id != ID_SEPARATOR) p.label->setText(QString::fromStdString(resources::LoadString(id)));
    // The first pane (or an ID_SEPARATOR pane) takes the spare width.
    if (panes_.empty() || id == ID_SEPARATOR)
      addWidget(p.box, 1);
    else
      addPermanentWidget(p.box);
    panes_.push_back(p);
  }
}

int StatusBar::CommandToIndex(UINT id) const {
  for (size_t i = 0; i < panes_.size(); ++i)
    if (panes_[i].id == id) return int(i);
  return -1;
}

bool StatusBar::SetPaneText(int index, const std::string& text) {
  if (index < 0 || index >= GetCount()) return false;
  panes_[size_t(index)].label->setText(QString::fromStdString(text));
  return true;
}

std::string StatusBar::GetPaneText(int index) const {
  return index >= 0 && index < GetCount() ? panes_[size_t(index)].label->text().toStdString()
                                          : std::string();
}

void StatusBar::SetPaneWidth(int index, int width) {
  if (index >= 0 && index < GetCount()) panes_[size_t(index)].box->setFixedWidth(width);
}

void StatusBar::SetPaneStyle(int index, UINT style) {
  if (index < 0 || index >= GetCount()) return;
  panes_[size_t(index)].style = style;
  if (style & SBPS_STRETCH) {
    // Only normal widgets keep their order with a stretching one among them: every pane
    // becomes one, in order, and only this pane stretches.
    for (Pane& p : panes_) removeWidget(p.box);
    for (std::size_t i = 0; i < panes_.size(); ++i) {
      Pane& p = panes_[i];
      if (i != size_t(index)) p.style &= ~SBPS_STRETCH;
      addWidget(p.box, i == size_t(index) ? 1 : 0);
      p.box->show();
    }
  }
  if (style & SBPS_NOBORDERS) panes_[size_t(index)].label->setFrameShape(QFrame::NoFrame);
}

UINT StatusBar::GetPaneStyle(int index) const {
  return index >= 0 && index < GetCount() ? panes_[size_t(index)].style : 0;
}

void StatusBar::SetPaneIcon(int index, const QIcon& icon) {
  if (index < 0 || index >= GetCount()) return;
  // A label shows a picture or a text, never both: the icon has a label of its own, so the
  // pane's text stays.
  Pane& pane = panes_[size_t(index)];
  if (!pane.icon) {
    if (icon.isNull()) return;
    pane.icon = new QLabel(pane.box);
    static_cast<QHBoxLayout*>(pane.box->layout())->insertWidget(0, pane.icon);
  }
  if (icon.isNull()) {
    pane.icon->setPixmap(QPixmap());
    pane.icon->hide();
  } else {
    pane.icon->setPixmap(icon.pixmap(16, 16));
    pane.icon->show();
  }
}

void StatusBar::EnablePaneProgressBar(int index, int total) {
  if (index < 0 || index >= GetCount()) return;
  Pane& p = panes_[size_t(index)];
  if (total <= 0) {
    delete p.progress;
    p.progress = nullptr;
    p.label->show();
    return;
  }
  if (!p.progress) {
    p.progress = new QProgressBar(p.box);
    p.progress->setTextVisible(false);
    p.progress->setMaximumHeight(p.label->sizeHint().height());
    p.box->layout()->addWidget(p.progress);
  }
  p.progress->setRange(0, total);
  p.progress->setValue(0);
}

void StatusBar::SetPaneProgress(int index, int position) {
  if (QProgressBar* bar = GetPaneProgressBar(index))
    bar->setValue(std::clamp(position, bar->minimum(), bar->maximum()));
}

QProgressBar* StatusBar::GetPaneProgressBar(int index) const {
  return index >= 0 && index < GetCount() ? panes_[size_t(index)].progress : nullptr;
}

void StatusBar::ShowSizeGrip(bool show) {
  if (isSizeGripEnabled() == show) return;  // no repaint when nothing changes
  setSizeGripEnabled(show);
}

void StatusBar::SetWindowText(const std::string& text) {
  if (ignoreSetText_) return;
  if (text.empty())
    clearMessage();
  else
    showMessage(QString::fromStdString(text));
}

}  // namespace ui
