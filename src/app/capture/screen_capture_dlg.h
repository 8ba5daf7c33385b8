#pragma once
// CScreenCaptureDlg: what to capture, where the picture goes and what starts the capture.
// Its values live under HKEY_CURRENT_USER "Software\Zav Systems\ZavScreenCapture" as
// REG_BINARY of 4 bytes (the hot key's two halves of 2 bytes); "Start" stores them, hides
// the program's windows and hands the capture to the capture library.
#include <cstdint>
#include <string>

#include "app/capture/capture_request.h"
#include "ui/dialog.h"

namespace app {

inline constexpr UINT IDD_SCREEN_CAPTURE = 4505;
inline constexpr UINT IDD_CAPTURE_SIZE = 4506;
inline constexpr UINT IDC_CAP_MOUSE_CURSOR = 4507;
inline constexpr UINT IDC_CAP_ALL_SCREENS = 4508;
inline constexpr UINT IDC_CAP_CURRENT_SCREEN = 4509;
inline constexpr UINT IDC_CAP_WHOLE_WINDOW = 4510;
inline constexpr UINT IDC_CAP_WINDOW_CONTENTS = 4511;
inline constexpr UINT IDC_CAP_REGION = 4512;
inline constexpr UINT IDC_CAP_FIXED_SIZE = 4513;
inline constexpr UINT IDC_CAP_CHILD_WINDOW = 4514;
inline constexpr UINT IDC_CAP_MENU = 4515;
inline constexpr UINT IDC_CAP_DEST_ICON = 4516;
inline constexpr UINT IDC_CAP_TO_CLIPBOARD = 4517;
inline constexpr UINT IDC_CAP_TO_FILE = 4518;
inline constexpr UINT IDC_CAP_TO_EDITOR = 4519;
inline constexpr UINT IDC_CAP_RIGHT_BUTTON = 4520;
inline constexpr UINT IDC_CAP_HOT_KEY_RADIO = 4521;
inline constexpr UINT IDC_CAP_HOT_KEY = 4522;
inline constexpr UINT IDC_CAP_TIMER_RADIO = 4523;
inline constexpr UINT IDC_CAP_TIMER = 4524;
inline constexpr UINT IDC_CAP_TIMER_SPIN = 4525;
inline constexpr UINT IDC_CAP_SIZE_LIST = 4526;
inline constexpr UINT IDC_CAP_WIDTH = 4530;
inline constexpr UINT IDC_CAP_OPEN_IN_EDITOR = 4531;
inline constexpr UINT IDC_CAP_HEIGHT = 4532;
inline constexpr UINT IDC_CAP_WIDTH_SPIN = 4533;
inline constexpr UINT IDC_CAP_HEIGHT_SPIN = 4534;
inline constexpr UINT IDC_CAP_SIZE_DELETE = 4535;
inline constexpr UINT kScreenCaptureHelpTopic = 800;

// Qt keys (as the hot-key control keeps them) and the virtual-key codes the settings store.
uint16_t VirtualKeyFromQtKey(int key);
int QtKeyFromVirtualKey(uint16_t vk);
// The control's modifier flags (1 Shift, 2 Ctrl, 4 Alt) in the registration form (1 Alt,
// 2 Ctrl, 4 Shift).
uint16_t RegistrationModifiers(uint16_t controlModifiers);
// "  320 x 200" .. "1600 x 1200": the numbers lined up by leading blanks.
std::string FormatCaptureSize(int width, int height);
// The numbers before and after the "x" of a size text (0 when missing).
void ParseCaptureSize(const std::string& text, int& width, int& height);

class CScreenCaptureDlg : public ui::Dialog {
 public:
  explicit CScreenCaptureDlg(QWidget* parent = nullptr);
  const ui::MessageMap& GetMessageMap() const override;

  // ---- the values, defaults as constructed
  int32_t includeMouseCursor = 0;
  int32_t timerDelay = 0;
  int32_t destination = -1;
  int32_t source = -1;
  int32_t startMode = -1;
  int32_t openInEditor = 0;
  int32_t deleteButtonEnabled = 1, sizeListEnabled = 1, timerEditEnabled = 1, spinEnabled = 1,
          hotKeyEnabled = 1, mouseCursorEnabled = 1;
  uint16_t hotKeyModifiers = 0;
  uint16_t virtualKeyCode = 0;
  int32_t deleteButtonState = 0;
  int32_t showTips = 0;
  int32_t fixedCaptureHeight = 0;
  int32_t fixedCaptureWidth = 0;

  bool OnInitDialog() override;
  void OnOK() override;

  // Reads the values; false (and nothing changed) when the key does not exist.
  bool LoadSettings();
  void SaveSettings();
  // The first-use state of the controls.
  void ApplyDefaults();
  // Takes the values from the controls.
  void TakeValues();
  // The request "Start" hands to the library.
  CaptureRequest MakeRequest() const;

  // Handlers (public for the tests, as a click would run them).
  void OnSourceClicked(UINT id);
  void OnDestinationClicked(UINT id);
  void OnStartModeClicked(UINT id);
  void OnSizeListChanged();
  void OnDeleteSize();
  void OnHelp();
  // F1 and the context menu: the pop-up help of the control.
  LRESULT OnHelpRequest(WPARAM, LPARAM info);
  LRESULT OnContextHelp(WPARAM window, LPARAM);
  // The custom-size step with the values the user typed: what the dialog did with them.
  void AddCustomSize(int width, int height);

  // The function that starts the capture (the library's StartScreenCapture); tests put
  // theirs in.
  using Starter = int (*)(const CaptureRequest&);
  static Starter SetStarter(Starter starter);

 private:
  void OnCurrentScreen() { OnSourceClicked(IDC_CAP_CURRENT_SCREEN); }
  void OnWholeWindow() { OnSourceClicked(IDC_CAP_WHOLE_WINDOW); }
  void OnWindowContents() { OnSourceClicked(IDC_CAP_WINDOW_CONTENTS); }
  void OnFixedSize() { OnSourceClicked(IDC_CAP_FIXED_SIZE); }
  void OnRegion() { OnSourceClicked(IDC_CAP_REGION); }
  void OnChildWindow() { OnSourceClicked(IDC_CAP_CHILD_WINDOW); }
  void OnMenu() { OnSourceClicked(IDC_CAP_MENU); }
  void OnToClipboard() { OnDestinationClicked(IDC_CAP_TO_CLIPBOARD); }
  void OnToFile() { OnDestinationClicked(IDC_CAP_TO_FILE); }
  void OnToEditor() { OnDestinationClicked(IDC_CAP_TO_EDITOR); }
  void OnHotKeyMode() { OnStartModeClicked(IDC_CAP_HOT_KEY_RADIO); }
  void OnTimerMode() { OnStartModeClicked(IDC_CAP_TIMER_RADIO); }
  void FillDefaultSizes();
};

}  // namespace app
