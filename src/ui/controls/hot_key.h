#pragma once
// The hot-key control: the user presses a key combination and the control shows and
// keeps it. Keys are Qt::Key values (as in the accelerator tables); modifiers are the
// HOTKEYF_ flags. Combinations the rules call invalid get the rules' modifiers instead.
// Backspace, Delete and Escape clear it. Every change the user makes sends EN_CHANGE;
// SetHotKey sends nothing. Templates name it by the class "msctls_hotkey32".
#include <QLineEdit>
#include <string>

#include "platform/wintypes.h"

namespace ui {

inline constexpr WORD HOTKEYF_SHIFT = 0x01;
inline constexpr WORD HOTKEYF_CONTROL = 0x02;
inline constexpr WORD HOTKEYF_ALT = 0x04;
inline constexpr WORD HOTKEYF_EXT = 0x08;

// Combinations of SetRules.
inline constexpr WORD HKCOMB_NONE = 0x0001;  // no modifier
inline constexpr WORD HKCOMB_S = 0x0002;     // Shift alone
inline constexpr WORD HKCOMB_C = 0x0004;     // Ctrl alone
inline constexpr WORD HKCOMB_A = 0x0008;     // Alt alone
inline constexpr WORD HKCOMB_SC = 0x0010;
inline constexpr WORD HKCOMB_SA = 0x0020;
inline constexpr WORD HKCOMB_CA = 0x0040;
inline constexpr WORD HKCOMB_SCA = 0x0080;

inline constexpr const char* kHotKeyClass = "msctls_hotkey32";

class HotKeyCtrl : public QLineEdit {
 public:
  explicit HotKeyCtrl(QWidget* parent = nullptr);

  // key 0 clears.
  void SetHotKey(int key, WORD modifiers);
  void GetHotKey(int& key, WORD& modifiers) const;
  int GetKey() const { return key_; }
  WORD GetModifiers() const { return modifiers_; }
  // Combinations in `invalid` (HKCOMB_) are given `replacement` modifiers instead.
  void SetRules(WORD invalid, WORD replacement);
  // The combination as text ("Ctrl+Shift+F5"), or the "none" text.
  std::string GetHotKeyName() const;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  bool event(QEvent* e) override;

 private:
  void Show(WORD pendingModifiers);
  WORD Apply(WORD modifiers) const;
  int key_ = 0;
  WORD modifiers_ = 0;
  WORD invalid_ = 0;
  WORD replacement_ = 0;
};

}  // namespace ui
