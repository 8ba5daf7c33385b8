#include "ui/controls/buttons.h"

#include <QButtonGroup>
#include <QStyle>
#include <algorithm>

#include "ui/app.h"
#include "ui/cmd_ui.h"
#include "ui/window.h"

namespace ui {
namespace {

// Radio buttons of one group are exclusive through their QButtonGroup; a button outside
// any group is left alone when its state is set by code.
void SetRadioState(QRadioButton* b, bool on) {
  if (b->isChecked() == on) return;
  QButtonGroup* group = b->group();
  if (!on && group && group->exclusive()) {
    // An exclusive group will not let its checked button go: lift exclusivity briefly.
    group->setExclusive(false);
    b->setChecked(false);
    group->setExclusive(true);
    return;
  }
  b->setChecked(on);
}

}  // namespace

Button::Button(const std::string& text, QWidget* parent)
    : QPushButton(QString::fromStdString(text), parent) {
  setAutoDefault(false);
  connect(this, &QPushButton::clicked, this, [this] { NotifyParent(this, BN_CLICKED); });
}

QSize PushButtonLeastSize(const QPushButton* button) {
  QSize content(0, 0);
  if (!button->text().isEmpty())
    content = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
  if (!button->icon().isNull()) {
    const QSize icon = button->iconSize();
    content = QSize(content.width() + icon.width() + (content.width() > 0 ? 4 : 0),
                    std::max(content.height(), icon.height()));
  }
  const QStyle* style = button->style();
  const int margins = 2 * (style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) / 2 +
                           style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button));
  return content + QSize(margins, margins);
}

void Button::SetIcon(const QIcon& icon) {
  setIcon(icon);
}

void Button::SetCommandButton(bool on) {
  if (!on) return;
  if (App* app = App::Instance()) {
    app->AddIdleUpdate(this, [this] {
      CmdUI state(ControlId(this));
      state.DoUpdate(parentWidget() ? parentWidget() : this, true);
      setEnabled(state.IsEnabled());
    });
  }
}

CheckBox::CheckBox(const std::string& text, bool threeState, QWidget* parent)
    : QCheckBox(QString::fromStdString(text), parent) {
  setTristate(threeState);
  connect(this, &QCheckBox::clicked, this, [this] { NotifyParent(this, BN_CLICKED); });
}

int CheckBox::GetCheck() const {
  switch (checkState()) {
    case Qt::Checked:
      return 1;
    case Qt::PartiallyChecked:
      return 2;
    default:
      return 0;
  }
}

void CheckBox::SetCheck(int state) {
  if (state == 2) {
    setTristate(true);  // an indeterminate state set by code is shown as such
    setCheckState(Qt::PartiallyChecked);
  } else {
    setCheckState(state ? Qt::Checked : Qt::Unchecked);
  }
}

RadioButton::RadioButton(const std::string& text, QWidget* parent)
    : QRadioButton(QString::fromStdString(text), parent) {
  setAutoExclusive(false);  // groups are explicit (QButtonGroup), as the templates say
  connect(this, &QRadioButton::clicked, this, [this] { NotifyParent(this, BN_CLICKED); });
}

void RadioButton::SetCheck(int state) {
  SetRadioState(this, state != 0);
}

GroupBox::GroupBox(const std::string& text, QWidget* parent)
    : QGroupBox(QString::fromStdString(text), parent) {}

}  // namespace ui
