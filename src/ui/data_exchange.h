#pragma once
// Data exchange between a dialog's members and its controls, by control id, in both
// directions. Towards the members it also validates: the first failure shows its message,
// puts the focus on the control and stops the exchange (UpdateData answers false).
//
//   void DoDataExchange(ui::DataExchange& dx) override {
//     dx.Check(3267, m_useGamma);
//     dx.Text(3438, m_dateFormat, 32);
//     dx.Radio(3563, m_customFormatSelected);
//     dx.Int(3300, m_count, 1, 99);
//   }
#include <string>
#include <vector>

#include "platform/wintypes.h"

class QWidget;

namespace ui {

class Dialog;

class DataExchange {
 public:
  DataExchange(Dialog& dialog, bool saveAndValidate) : dialog_(dialog), save_(saveAndValidate) {}

  bool IsSaving() const { return save_; }
  bool Failed() const { return failed_; }
  Dialog& GetDialog() const { return dialog_; }

  // Check boxes: 0, 1 or 2 (three-state); a bool takes checked = true.
  void Check(UINT id, int& value);
  void Check(UINT id, bool& value);
  // The index of the checked button in the radio group holding `firstId`; -1 for none.
  void Radio(UINT firstId, int& index);
  // Text of an edit, label, combo box or rich edit; `maxChars` > 0 limits it (characters).
  void Text(UINT id, std::string& value, int maxChars = 0);
  void Int(UINT id, int& value);
  void Int(UINT id, int& value, int min, int max);
  void Real(UINT id, double& value);
  void Real(UINT id, double& value, double min, double max);
  // Combo boxes: the selected index (-1 none), or the text (an item starting with it is
  // selected when loading; the edit part gets it otherwise).
  void ComboIndex(UINT id, int& index);
  void ComboText(UINT id, std::string& text);
  // Combo box text matched exactly (without case) when loading.
  void ComboTextExact(UINT id, std::string& text);
  // List boxes: the selected index, the selected item's text, or every selected index.
  void ListIndex(UINT id, int& index);
  void ListText(UINT id, std::string& text);
  void ListSelection(UINT id, std::vector<int>& rows);
  void Slider(UINT id, int& pos);
  void Spin(UINT id, int& pos);
  // Date-time pickers; with `none`, whether the picker shows "none".
  void DateTime(UINT id, SYSTEMTIME& time, bool* none = nullptr);

  // Binds a member pointer to the control of that id (typed).
  template <class T>
  void Control(UINT id, T*& control) {
    control = dynamic_cast<T*>(Item(id));
  }

  // Shows `message`, focuses the control and stops the exchange.
  void Fail(UINT id, const std::string& message);

 private:
  QWidget* Item(UINT id) const;
  // A number in an edit as text; read back within min..max when they are given.
  template <class T>
  void Number(UINT id, T& value, const T* min, const T* max);
  // The control of `id` as a `T` handed to `save` or `load` as the exchange goes; nothing
  // once the exchange failed or when the control is none.
  template <class T, class Save, class Load>
  void Exchange(UINT id, Save save, Load load) {
    if (failed_) return;
    if (auto* control = dynamic_cast<T*>(Item(id))) save_ ? save(*control) : load(*control);
  }
  Dialog& dialog_;
  bool save_;
  bool failed_ = false;
};

// Number texts as data exchange writes and reads them: the shortest text that reads back
// the same value, '.' as decimal point (the locale's separator is accepted on reading).
std::string FormatReal(double value);
bool ParseReal(const std::string& text, double& value);
bool ParseInt(const std::string& text, int& value);

}  // namespace ui
