#pragma once
// ui::Dialog: a dialog built from a template, addressed by control id, with data exchange
// between members and controls, modal or modeless. Control notifications arrive through
// the message map as Notify(id, code) entries; IDOK and IDCANCEL run OnOK and OnCancel.
#include <QDialog>
#include <memory>
#include <string>
#include <unordered_map>

#include "ui/dialog_template.h"
#include "ui/window.h"

namespace ui {

class DataExchange;

// What WM_HELP carries (lParam) when F1 is pressed in a dialog.
struct HELPINFO {
  UINT ctrlId = 0;
  QWidget* item = nullptr;
  POINT mousePos;
};
inline constexpr UINT WM_CONTEXTMENU = 0x007B;  // wParam: the widget, lParam: screen x, y

class Dialog : public QDialog, public Window {
 public:
  explicit Dialog(DialogTemplate t, QWidget* parent = nullptr);
  // From a template registered by id.
  Dialog(UINT templateId, QWidget* parent);
  ~Dialog() override;

  static const MessageMap& BaseMap();
  const MessageMap& GetMessageMap() const override { return BaseMap(); }

  // Runs modally; answers the EndDialog value (IDOK, IDCANCEL, ...).
  int DoModal();
  // Modeless: builds the controls, runs OnInitDialog and shows the dialog (a child
  // template is embedded in `parent` instead and left hidden for the caller to place).
  bool Create(QWidget* parent = nullptr);
  bool IsCreated() const { return built_; }
  void EndDialog(int result);
  int GetResult() const { return result_; }

  // Data exchange: true towards the members (validating), false towards the controls.
  // False when a validation failed (the failing control then has the focus).
  bool UpdateData(bool saveAndValidate = true);

  virtual bool OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  virtual void DoDataExchange(DataExchange& dx);

  QWidget* GetDlgItem(UINT id) const override;
  using Window::GetDlgItem;
  void SetDlgItemText(UINT id, const std::string& text);
  std::string GetDlgItemText(UINT id) const;
  void SetDlgItemInt(UINT id, int value);
  int GetDlgItemInt(UINT id, bool* ok = nullptr) const;
  void CheckDlgButton(UINT id, int check);
  int IsDlgButtonChecked(UINT id) const;
  void CheckRadioButton(UINT first, UINT last, UINT checked);
  UINT GetCheckedRadioButton(UINT first, UINT last) const;
  void EnableDlgItem(UINT id, bool enable = true);
  void ShowDlgItem(UINT id, bool show = true);
  void GotoDlgCtrl(QWidget* control);

  const DialogTemplate& GetTemplate() const { return template_; }
  // The radio group (ids in template order) that holds `id`; empty when none.
  const std::vector<UINT>& RadioGroupOf(UINT id) const;
  // Registers a control created by code so that GetDlgItem finds it.
  void AddControl(UINT id, QWidget* control);

  // Makes template control `id` a class of the caller's (a derived edit or button, a
  // custom control), keeping its place, id, states and buddy links. Call it in the
  // constructor, before the controls are built; the factory gets the control's template
  // (its kind, text and style as written) and the parent to build into:
  //
  //   CRenameDlg(QWidget* parent) : ui::Dialog(114, parent) {
  //     SetControlClass(3268, [](QWidget* p, const ui::ControlTemplate& t) {
  //       return new CNumEdit(t.style, p);       // CNumEdit derives from ui::Edit
  //     });
  //   }
  //
  // Answers false once the controls are built. (A radio button made so leaves its group.)
  bool SetControlClass(UINT id, ControlFactory factory);

  // Enter on the default button and Escape or the close box: OnOK and OnCancel.
  void accept() override;
  void reject() override;

 protected:
  // Builds the controls from the template (once).
  void BuildFromTemplate();
  void keyPressEvent(QKeyEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  void OnIdOk() { OnOK(); }
  void OnIdCancel() { OnCancel(); }
  DialogTemplate template_;
  std::unordered_map<UINT, ControlFactory> classes_;
  std::unordered_map<UINT, QWidget*> controls_;
  std::vector<std::vector<UINT>> radioGroups_;
  bool built_ = false;
  bool ended_ = false;
  bool modal_ = false;
  int result_ = 0;
};

}  // namespace ui
