#pragma once
// Icon buttons, choice lists and the icon combo box. CIconButton shows an icon (as a themed
// image when the visual style is on) and carries its own tooltip; CChoiceWindowBtn drops
// down a CChoiceWindow, a borderless list of check boxes for a set of on/off choices whose
// states are written back when it closes; CSmallIconComboBox lists 16 x 16 icons by their
// resource ids.
#include <QPointer>
#include <QWidget>
#include <string>
#include <vector>

#include "platform/wintypes.h"
#include "ui/controls/buttons.h"
#include "ui/controls/combo_box.h"

class QIcon;

namespace ui {
class DataExchange;
class ListCtrl;
}  // namespace ui

namespace foundation {

class CIconButton : public ui::Button {
 public:
  explicit CIconButton(QWidget* parent = nullptr);
  // Themed: the icon as the button's image at its own size, answering 0. Classic: the plain
  // icon, answering 1.
  int SetThemedIcon(const QIcon& icon);
  void FreeThemedIcon();
  bool HasThemedImage() const { return themedImage_; }
  // The string of the id as the button's tip (an empty string does nothing); shown only
  // when `activate`.
  void SetToolTip(UINT stringId, bool activate);

 private:
  bool themedImage_ = false;
};

class CChoiceWindowBtn;

// The drop-down of a CChoiceWindowBtn.
class CChoiceWindow : public QWidget {
 public:
  static constexpr UINT kListId = 1001;
  CChoiceWindow(CChoiceWindowBtn* owner, int placement);
  ui::ListCtrl* GetList() const { return list_; }
  // Fills the list from the owner's choices and places the window by the button.
  void FillAndPlace();
  // Writes every check state into its choice and hides the window.
  void CloseAndStore();

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CChoiceWindowBtn* owner_;
  ui::ListCtrl* list_;
  int placement_;
  bool storing_ = false;
};

class CChoiceWindowBtn : public CIconButton {
 public:
  // placement 0: below the button, left-aligned; 1: beside its right edge, kept on the screen.
  explicit CChoiceWindowBtn(QWidget* parent = nullptr, int placement = 0, bool autoEnable = true);
  ~CChoiceWindowBtn() override;
  void AddChoice(const std::string& text, int value);
  // std::out_of_range for an index outside the choices.
  int GetChoiceValue(int index) const;
  void SetChoiceValue(int index, int value);
  int GetChoiceCount() const { return int(choices_.size()); }
  const std::string& GetChoiceText(int index) const { return choices_.at(std::size_t(index)).text; }
  void RemoveAllChoices();
  // Opens the drop-down (what a click does).
  void DropDown();
  CChoiceWindow* GetChoiceWindow() const { return window_; }

 private:
  struct Choice {
    int value;
    std::string text;
  };
  void UpdateEnabled();
  std::vector<Choice> choices_;
  int placement_;
  bool autoEnable_;
  QPointer<CChoiceWindow> window_;
};

class CSmallIconComboBox : public ui::ComboBox {
 public:
  explicit CSmallIconComboBox(QWidget* parent = nullptr);
  // Adds the 16 x 16 icon of the resource id; -1 when there is no such icon.
  int AddIcon(UINT resourceId);
  // Selects the first item of the id; -1 when there is none.
  int SelectIcon(UINT resourceId);
  // The id of the selected item, 0 when none is selected.
  UINT GetSelectedIconId() const;
};

// Data exchange of a CSmallIconComboBox: saving gives the selected icon's id (0 for none),
// loading selects the id.
void DDX_IconId(ui::DataExchange& dx, UINT controlId, UINT& iconId);

}  // namespace foundation
