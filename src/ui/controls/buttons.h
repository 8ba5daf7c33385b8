#pragma once
// Push buttons, check boxes (also three-state), radio buttons and group boxes. Each sends
// BN_CLICKED to its parent window when the user (or Click) presses it; setting the state
// by code sends nothing.
#include <QCheckBox>
#include <QGroupBox>
#include <QIcon>
#include <QPushButton>
#include <QRadioButton>
#include <string>

#include "platform/wintypes.h"

namespace ui {

class Button : public QPushButton {
 public:
  explicit Button(const std::string& text = {}, QWidget* parent = nullptr);
  void SetIcon(const QIcon& icon);
  void SetDefault(bool on) { setDefault(on); }
  // A button whose id is a command id: enabled at idle by the command's update handler,
  // and clicking it routes the command (a disabled command is not sent).
  void SetCommandButton(bool on);
  void Click() { click(); }
};

// The least size in which a push button shows its text and icon whole, within its frame's
// margins. The style asks of every button with a text a width (80 pixels) that narrow
// buttons in a pane never need: a layout short of room may narrow a button down to this.
QSize PushButtonLeastSize(const QPushButton* button);

class CheckBox : public QCheckBox {
 public:
  explicit CheckBox(const std::string& text = {}, bool threeState = false,
                    QWidget* parent = nullptr);
  // 0 unchecked, 1 checked, 2 indeterminate (three-state boxes only).
  int GetCheck() const;
  void SetCheck(int state);
  void Click() { click(); }
};

class RadioButton : public QRadioButton {
 public:
  explicit RadioButton(const std::string& text = {}, QWidget* parent = nullptr);
  int GetCheck() const { return isChecked() ? 1 : 0; }
  void SetCheck(int state);
  void Click() { click(); }
};

class GroupBox : public QGroupBox {
 public:
  explicit GroupBox(const std::string& text = {}, QWidget* parent = nullptr);
};

}  // namespace ui
