/*
 * Runs the screen capture dialog, from stored settings to a capture request. On opening, the
 * controls are filled from the registry or, on first use, from fixed defaults; clicks then only
 * change controls, not the value members. OK copies the controls into the members, checks them,
 * saves them, builds a request from them and passes it to the current starter function. That order
 * matters, because saving and building the request read the members and not most of the controls.
 * The starter is shared by all dialogs of this class, and the last row of the size list must stay
 * the "custom" entry, since several handlers recognise it by position alone.
 */
#include "app/capture/screen_capture_dlg.h"

#include <QGuiApplication>
#include <QScreen>
#include <cstdio>
#include <cstring>

#include "app/capture/capture_callbacks.h"
#include "foundation/registry/reg_key.h"
#include "foundation/util/message_box.h"
#include "foundation/util/window_helpers.h"
#include "resources/strings.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/hot_key.h"
#include "ui/controls/spin.h"
#include "ui/controls/static.h"
#include "ui/frame/frame_wnd.h"
#include "ui/help.h"
#include "ui/icons.h"

namespace app {
namespace {

constexpr UINT IDS_CUSTOM_SIZE = 4542;
constexpr UINT IDS_SIZE_EXISTS = 4546;
constexpr UINT IDS_SIZE_INVALID = 4547;
constexpr UINT IDS_NO_HOT_KEY = 4552;
// Parallel to kDestinationRadios: one index, the stored destination value, picks both the radio
// button and its icon.
constexpr UINT kDestinationIcons[3] = {4527, 4528, 4529};

// Radio buttons by stored value.
constexpr UINT kSourceRadios[8] = {
    IDC_CAP_CURRENT_SCREEN, IDC_CAP_WHOLE_WINDOW, IDC_CAP_WINDOW_CONTENTS,
    IDC_CAP_FIXED_SIZE,     IDC_CAP_REGION,       IDC_CAP_CHILD_WINDOW,
    IDC_CAP_MENU,           IDC_CAP_ALL_SCREENS};
constexpr UINT kDestinationRadios[3] = {IDC_CAP_TO_CLIPBOARD, IDC_CAP_TO_FILE, IDC_CAP_TO_EDITOR};
// The index is the stored "InitCapture" value: 0 hot key, 1 timer, 2 right button.
constexpr UINT kStartRadios[3] = {IDC_CAP_HOT_KEY_RADIO, IDC_CAP_TIMER_RADIO, IDC_CAP_RIGHT_BUTTON};

// Turns a control id back into its stored value; -1 means the id is not in the table. The array
// size is deduced, so a longer table needs no change here.
template <size_t N>
int IndexOf(const UINT (&ids)[N], UINT id) {
  for (size_t i = 0; i < N; ++i)
    if (ids[i] == id) return int(i);
  return -1;
}

// Hands out a reference to a function-local static, so SetStarter can assign through it and OnOK
// sees the replacement on its next call.
CScreenCaptureDlg::Starter& CurrentStarter() {
  static CScreenCaptureDlg::Starter starter = StartScreenCapture;
  return starter;
}

// Size of the primary screen in device pixels: Qt reports a scaled size, so 1280 x 720 at a ratio
// of 1.5 becomes 1920 x 1080. Without a screen the result is 0 x 0, and AddCustomSize then rejects
// every size.
SIZE ScreenSize() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return {0, 0};
  const QSize size = screen->size() * screen->devicePixelRatio();
  return {size.width(), size.height()};
}

// Describes the main dialog in code. The radio buttons for all screens and the right mouse button
// exist but are hidden and disabled, so a click cannot choose them; they still mark the start of
// the id ranges given to CheckRadioButton.
ui::DialogTemplate CaptureTemplate() {
  using namespace ui::tpl;
  return Template(IDD_SCREEN_CAPTURE, "螢幕擷取")
      .Row(
          Group("擷取")
              .Row(Radio(IDC_CAP_ALL_SCREENS, "所有螢幕").Group().Hidden().Disabled())
              .Row(Radio(IDC_CAP_CURRENT_SCREEN, "目前螢幕"))
              .Row(Radio(IDC_CAP_WHOLE_WINDOW, "整個視窗"))
              .Row(Radio(IDC_CAP_WINDOW_CONTENTS, "僅視窗內容"))
              .Row(Radio(IDC_CAP_REGION, "選取區域"))
              .Row(Radio(IDC_CAP_FIXED_SIZE, "固定大小"), DropList(IDC_CAP_SIZE_LIST).Chars(14),
                   Push(IDC_CAP_SIZE_DELETE, "x"))
              .Row(Radio(IDC_CAP_CHILD_WINDOW, "子視窗"))
              .Row(Radio(IDC_CAP_MENU, "游標下的選單"))
              .Row(Check(IDC_CAP_MOUSE_CURSOR, "包含滑鼠游標")),
          Column()
              .Row(Group("目的地")
                       .Row(Radio(IDC_CAP_TO_CLIPBOARD, "剪貼簿").Group(), Image(IDC_CAP_DEST_ICON))
                       .Row(Radio(IDC_CAP_TO_FILE, "檔案"))
                       .Row(Radio(IDC_CAP_TO_EDITOR, "影像編輯器"))
                       .Row(Check(IDC_CAP_OPEN_IN_EDITOR, "在編輯器中開啟").Hidden()))
              .Row(Group("開始擷取")
                       .Row(Radio(IDC_CAP_RIGHT_BUTTON, "滑鼠右鍵").Group().Hidden().Disabled())
                       .Row(Radio(IDC_CAP_HOT_KEY_RADIO, "熱鍵"),
                            Custom(IDC_CAP_HOT_KEY, ui::kHotKeyClass).Chars(16))
                       .Row(Radio(IDC_CAP_TIMER_RADIO, "計時器"), Edit(IDC_CAP_TIMER).Chars(4),
                            Spin(IDC_CAP_TIMER_SPIN).Buddy(IDC_CAP_TIMER, true).Range(0, 60),
                            Label("秒"))))
      .Buttons({ui::IDOK, ui::IDCANCEL, ui::IDHELP});
}

// The width and height spins get no range here because it depends on the screen; OnSizeListChanged
// sets it once the controls exist.
ui::DialogTemplate SizeTemplate() {
  using namespace ui::tpl;
  return Template(IDD_CAPTURE_SIZE, "螢幕擷取大小")
      .Row(Label("寬度:"), Edit(IDC_CAP_WIDTH).Chars(6),
           Spin(IDC_CAP_WIDTH_SPIN).Buddy(IDC_CAP_WIDTH, true))
      .Row(Label("高度:"), Edit(IDC_CAP_HEIGHT).Chars(6),
           Spin(IDC_CAP_HEIGHT_SPIN).Buddy(IDC_CAP_HEIGHT, true))
      .Buttons({ui::IDOK, ui::IDCANCEL});
}

// A stored number of exactly the type's size, else the fallback.
template <class T>
T ReadExact(const foundation::RegKey& key, const char* name, T fallback) {
  T value = 0;
  DWORD size = sizeof value;
  // The size goes in as the room available and comes back as the length found. Checking it rejects
  // a shorter value, such as 2 bytes read for a 4-byte member, which would otherwise leave the
  // number half filled.
  if (key.GetValue(name, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
      size != sizeof value)
    return fallback;
  return value;
}

// Writes the 4 bytes that ReadExact demands for an int32_t member; another length would make the
// next load fall back.
void WriteInt(foundation::RegKey& key, const char* name, int32_t value) {
  key.SetBinary(name, reinterpret_cast<const BYTE*>(&value), 4);
}

// Two-byte counterpart for the hot key's code and modifiers, which are uint16_t members and are
// read back with that exact size.
void WriteShort(foundation::RegKey& key, const char* name, uint16_t value) {
  key.SetBinary(name, reinterpret_cast<const BYTE*>(&value), 2);
}

// One key under both of its numbers, so a single table serves both directions of the conversion.
struct KeyPair {
  int qt;
  uint16_t vk;
};
// Only keys that follow no numeric pattern are listed; letters, digits and function keys are
// computed. Both lookups return the first match, so each number should appear once per column.
constexpr KeyPair kNamedKeys[] = {
    {Qt::Key_Backspace, 0x08}, {Qt::Key_Tab, 0x09},      {Qt::Key_Return, 0x0D},
    {Qt::Key_Pause, 0x13},     {Qt::Key_Escape, 0x1B},   {Qt::Key_Space, 0x20},
    {Qt::Key_PageUp, 0x21},    {Qt::Key_PageDown, 0x22}, {Qt::Key_End, 0x23},
    {Qt::Key_Home, 0x24},      {Qt::Key_Left, 0x25},     {Qt::Key_Up, 0x26},
    {Qt::Key_Right, 0x27},     {Qt::Key_Down, 0x28},     {Qt::Key_Print, 0x2C},
    {Qt::Key_Insert, 0x2D},    {Qt::Key_Delete, 0x2E},
};

}  // namespace

uint16_t VirtualKeyFromQtKey(int key) {
  // Qt numbers these keys by their ASCII codes, which are also the virtual-key codes, so no
  // conversion is needed: A is 0x41 in both.
  if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
    return uint16_t(key);
  // Function keys are consecutive in both systems, so the distance from F1 carries over: F5 is 4
  // past F1 and gives 0x74.
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return uint16_t(0x70 + (key - Qt::Key_F1));
  for (const KeyPair& k : kNamedKeys)
    if (k.qt == key) return k.vk;
  // Zero stands for "no key"; OnOK relies on it when it checks for a missing hot key.
  return 0;
}

// Inverse of VirtualKeyFromQtKey, used to show a stored hot key: 0x74 becomes F5, and a code
// outside the ranges and the table becomes 0.
int QtKeyFromVirtualKey(uint16_t vk) {
  if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return vk;
  if (vk >= 0x70 && vk <= 0x87) return Qt::Key_F1 + (vk - 0x70);
  for (const KeyPair& k : kNamedKeys)
    if (k.vk == vk) return k.qt;
  return 0;
}

// Shift and Alt trade places between the two forms, so the flags cannot be copied as they are.
// Ctrl+Shift is 1 + 2 = 3 in the control and 4 + 2 = 6 for registration.
uint16_t RegistrationModifiers(uint16_t m) {
  uint16_t out = 0;
  if (m & ui::HOTKEYF_SHIFT) out |= MOD_SHIFT;
  if (m & ui::HOTKEYF_CONTROL) out |= MOD_CONTROL;
  if (m & ui::HOTKEYF_ALT) out |= MOD_ALT;
  return out;
}

std::string FormatCaptureSize(int width, int height) {
  // Two blanks stand in for each digit missing from a four-digit width, so 50 x 40 gets four.
  // AddCustomSize finds duplicates by comparing this text, so a changed format would no longer
  // match rows already saved.
  const char* pad = width < 10 ? "      " : width < 100 ? "    " : width < 1000 ? "  " : "";
  return pad + std::to_string(width) + " x " + std::to_string(height);
}

void ParseCaptureSize(const std::string& text, int& width, int& height) {
  // Both results are cleared first because sscanf leaves its target alone when it finds no number.
  width = height = 0;
  const auto x = text.find('x');
  // %d skips leading blanks and stops at the first non-digit, so the padding does no harm: "  320
  // x 200" gives 320 here and 200 from the text after the "x".
  std::sscanf(text.c_str(), "%d", &width);
  if (x != std::string::npos) std::sscanf(text.c_str() + x + 1, "%d", &height);
}

// ---------------------------------------------------------------- the dialog

CScreenCaptureDlg::CScreenCaptureDlg(QWidget* parent) : ui::Dialog(CaptureTemplate(), parent) {}

// Returns the previous starter so that a caller can put it back later. Null selects
// StartScreenCapture again, so the stored pointer is never null.
CScreenCaptureDlg::Starter CScreenCaptureDlg::SetStarter(Starter starter) {
  Starter old = CurrentStarter();
  CurrentStarter() = starter ? starter : StartScreenCapture;
  return old;
}

const ui::MessageMap& CScreenCaptureDlg::GetMessageMap() const {
  using D = CScreenCaptureDlg;
  // Built once, on the first call, and shared by all instances; it holds member function pointers
  // and no object state. The radio buttons that the template hides have no entry.
  static const auto map = ui::MessageMap::For<D>(ui::Dialog::BaseMap())
                              .Notify(IDC_CAP_CURRENT_SCREEN, ui::BN_CLICKED, &D::OnCurrentScreen)
                              .Notify(IDC_CAP_WHOLE_WINDOW, ui::BN_CLICKED, &D::OnWholeWindow)
                              .Notify(IDC_CAP_WINDOW_CONTENTS, ui::BN_CLICKED, &D::OnWindowContents)
                              .Notify(IDC_CAP_FIXED_SIZE, ui::BN_CLICKED, &D::OnFixedSize)
                              .Notify(IDC_CAP_REGION, ui::BN_CLICKED, &D::OnRegion)
                              .Notify(IDC_CAP_CHILD_WINDOW, ui::BN_CLICKED, &D::OnChildWindow)
                              .Notify(IDC_CAP_MENU, ui::BN_CLICKED, &D::OnMenu)
                              .Notify(IDC_CAP_TO_CLIPBOARD, ui::BN_CLICKED, &D::OnToClipboard)
                              .Notify(IDC_CAP_TO_FILE, ui::BN_CLICKED, &D::OnToFile)
                              .Notify(IDC_CAP_TO_EDITOR, ui::BN_CLICKED, &D::OnToEditor)
                              .Notify(IDC_CAP_HOT_KEY_RADIO, ui::BN_CLICKED, &D::OnHotKeyMode)
                              .Notify(IDC_CAP_TIMER_RADIO, ui::BN_CLICKED, &D::OnTimerMode)
                              .Notify(IDC_CAP_SIZE_LIST, ui::CBN_SELCHANGE, &D::OnSizeListChanged)
                              .Notify(IDC_CAP_SIZE_DELETE, ui::BN_CLICKED, &D::OnDeleteSize)
                              .Notify(ui::IDHELP, ui::BN_CLICKED, &D::OnHelp)
                              .Message(ui::WM_HELP, &D::OnHelpRequest)
                              .Message(ui::WM_CONTEXTMENU, &D::OnContextHelp);
  return map;
}

bool CScreenCaptureDlg::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  SetDlgItemText(ui::IDOK, "開始(&S)");
  // The defaults apply only when the registry key is absent. A key that lacks some values still
  // counts as loaded.
  if (!LoadSettings()) ApplyDefaults();
  if (IsDlgButtonChecked(IDC_CAP_TO_CLIPBOARD)) EnableDlgItem(IDC_CAP_OPEN_IN_EDITOR, false);
  return true;
}

// Rebuilds the list from the built-in sizes. Two larger ones are added only if the screen can hold
// them in both directions: 1920 x 1080 passes the first test (1280 x 1024) but not the second, as
// 1080 is below 1200.
void CScreenCaptureDlg::FillDefaultSizes() {
  auto* list = GetDlgItem<ui::ComboBox>(IDC_CAP_SIZE_LIST);
  if (!list) return;
  list->ResetContent();
  const SIZE screen = ScreenSize();
  for (UINT id = 4536; id <= 4539; ++id) list->AddString(resources::LoadString(id));
  if (screen.cx >= 1280 && screen.cy >= 1024) list->AddString(resources::LoadString(4540));
  if (screen.cx >= 1600 && screen.cy >= 1200) list->AddString(resources::LoadString(4541));
  // Has to be added last: OnSizeListChanged, OnDeleteSize and SaveSettings take the final row for
  // the custom entry.
  list->AddString(resources::LoadString(IDS_CUSTOM_SIZE));
  list->SetCurSel(0);
}

// Sets controls only; the members keep their constructed values until TakeValues runs. Each radio
// selection is followed by a direct call of its handler, which brings the dependent controls into
// line with it.
void CScreenCaptureDlg::ApplyDefaults() {
  EnableDlgItem(IDC_CAP_SIZE_DELETE, deleteButtonState != 0);
  EnableDlgItem(IDC_CAP_SIZE_LIST, false);
  EnableDlgItem(IDC_CAP_TIMER, false);
  SetDlgItemInt(IDC_CAP_TIMER, 5);
  CheckRadioButton(IDC_CAP_ALL_SCREENS, IDC_CAP_MENU, IDC_CAP_CURRENT_SCREEN);
  OnSourceClicked(IDC_CAP_CURRENT_SCREEN);
  CheckRadioButton(IDC_CAP_TO_CLIPBOARD, IDC_CAP_TO_EDITOR, IDC_CAP_TO_FILE);
  OnDestinationClicked(IDC_CAP_TO_FILE);
  CheckRadioButton(IDC_CAP_RIGHT_BUTTON, IDC_CAP_TIMER_RADIO, IDC_CAP_HOT_KEY_RADIO);
  OnStartModeClicked(IDC_CAP_HOT_KEY_RADIO);
  if (auto* hotKey = GetDlgItem<ui::HotKeyCtrl>(IDC_CAP_HOT_KEY))
    hotKey->SetHotKey(Qt::Key_P, ui::HOTKEYF_CONTROL | ui::HOTKEYF_SHIFT);
  FillDefaultSizes();
}

bool CScreenCaptureDlg::LoadSettings() {
  // Tests whether the key exists before any member is touched, which is what lets a false result
  // leave the object unchanged. Only the return code matters, so the handle is closed at once.
  HKEY probe = nullptr;
  if (platform::RegOpenKeyEx(platform::HKEY_CURRENT_USER, kScreenCaptureKey, platform::KEY_READ,
                             &probe) != ERROR_SUCCESS)
    return false;
  platform::RegCloseKey(probe);
  foundation::RegKey key;
  key.Open(platform::HKEY_CURRENT_USER, kScreenCaptureKey);
  // Each member is its own fallback, so a missing or wrongly sized value keeps what the member
  // held before.
  includeMouseCursor = ReadExact(key, "IncMouseCursor", includeMouseCursor);
  timerDelay = ReadExact(key, "TimerDelay", timerDelay);
  destination = ReadExact(key, "Destination", destination);
  source = ReadExact(key, "Source", source);
  startMode = ReadExact(key, "InitCapture", startMode);
  openInEditor = ReadExact(key, "OpenInEditor", openInEditor);
  deleteButtonEnabled = ReadExact(key, "BTNDelEnWin", deleteButtonEnabled);
  sizeListEnabled = ReadExact(key, "CBRegionSizeEnWin", sizeListEnabled);
  timerEditEnabled = ReadExact(key, "EDITTimerEnWin", timerEditEnabled);
  spinEnabled = ReadExact(key, "UDEnWin", spinEnabled);
  hotKeyEnabled = ReadExact(key, "HotkeyEnWin", hotKeyEnabled);
  mouseCursorEnabled = ReadExact(key, "IncMouseCursorEnWin", mouseCursorEnabled);
  hotKeyModifiers = ReadExact(key, "HotkeyModifiers", hotKeyModifiers);
  virtualKeyCode = ReadExact(key, "VirtualKeyCode", virtualKeyCode);
  fixedCaptureHeight = ReadExact(key, "FixedCaptureHeight", fixedCaptureHeight);
  fixedCaptureWidth = ReadExact(key, "FixedCaptureWidth", fixedCaptureWidth);

  // The range check guards the table index. A source of -1, the constructed value, or a number
  // from the registry above 7 selects no button.
  if (source >= 0 && source < 8)
    CheckRadioButton(IDC_CAP_ALL_SCREENS, IDC_CAP_MENU, kSourceRadios[source]);
  if (destination >= 0 && destination < 3) {
    CheckRadioButton(IDC_CAP_TO_CLIPBOARD, IDC_CAP_TO_EDITOR, kDestinationRadios[destination]);
    // The handler is called for the destination because its icon is not stored. Source and start
    // mode skip theirs: the enabled states that depend on them come from the stored flags below.
    OnDestinationClicked(kDestinationRadios[destination]);
  }
  if (startMode >= 0 && startMode < 3)
    CheckRadioButton(IDC_CAP_RIGHT_BUTTON, IDC_CAP_TIMER_RADIO, kStartRadios[startMode]);
  CheckDlgButton(IDC_CAP_MOUSE_CURSOR, includeMouseCursor ? 1 : 0);
  CheckDlgButton(IDC_CAP_OPEN_IN_EDITOR, openInEditor ? 1 : 0);
  EnableDlgItem(IDC_CAP_SIZE_DELETE, deleteButtonEnabled != 0);
  EnableDlgItem(IDC_CAP_SIZE_LIST, sizeListEnabled != 0);
  EnableDlgItem(IDC_CAP_TIMER, timerEditEnabled != 0);
  EnableDlgItem(IDC_CAP_TIMER_SPIN, spinEnabled != 0);
  EnableDlgItem(IDC_CAP_HOT_KEY, hotKeyEnabled != 0);
  EnableDlgItem(IDC_CAP_MOUSE_CURSOR, mouseCursorEnabled != 0);
  if (auto* hotKey = GetDlgItem<ui::HotKeyCtrl>(IDC_CAP_HOT_KEY))
    hotKey->SetHotKey(QtKeyFromVirtualKey(virtualKeyCode), hotKeyModifiers);
  SetDlgItemInt(IDC_CAP_TIMER, timerDelay);
  if (spinEnabled)
    if (auto* spin = GetDlgItem<ui::SpinButton>(IDC_CAP_TIMER_SPIN)) spin->SetRange(0, 60);
  if (auto* list = GetDlgItem<ui::ComboBox>(IDC_CAP_SIZE_LIST)) {
    list->ResetContent();
    foundation::LoadComboHistory(list, kScreenCaptureKey, "CBRegionSize");
    // With no saved history the built-in sizes are used, so the list still ends with the custom
    // entry.
    if (list->GetCount() == 0) FillDefaultSizes();
    list->SetCurSel(0);
  }
  return true;
}

// Must run before SaveSettings and MakeRequest. A group with no button checked leaves its member
// as it was, so a destination of -1 can survive.
void CScreenCaptureDlg::TakeValues() {
  for (int i = 0; i < 8; ++i)
    if (IsDlgButtonChecked(kSourceRadios[i])) source = i;
  for (int i = 0; i < 3; ++i)
    if (IsDlgButtonChecked(kDestinationRadios[i])) destination = i;
  for (int i = 0; i < 3; ++i)
    if (IsDlgButtonChecked(kStartRadios[i])) startMode = i;
  includeMouseCursor = IsDlgButtonChecked(IDC_CAP_MOUSE_CURSOR) ? 1 : 0;
  openInEditor = IsDlgButtonChecked(IDC_CAP_OPEN_IN_EDITOR) ? 1 : 0;
  bool ok = false;
  const int delay = GetDlgItemInt(IDC_CAP_TIMER, &ok);
  // Unreadable text becomes -1, which the range check in OnOK turns away in timer mode.
  timerDelay = ok ? delay : -1;
  if (auto* hotKey = GetDlgItem<ui::HotKeyCtrl>(IDC_CAP_HOT_KEY)) {
    int key = 0;
    WORD modifiers = 0;
    hotKey->GetHotKey(key, modifiers);
    virtualKeyCode = VirtualKeyFromQtKey(key);
    hotKeyModifiers = modifiers;
  }
  // Gives 1 only for a control that exists and is enabled. These flags let the next LoadSettings
  // restore the look of the dialog without replaying the clicks.
  auto enabled = [this](UINT id) { return GetDlgItem(id) && GetDlgItem(id)->isEnabled() ? 1 : 0; };
  deleteButtonEnabled = enabled(IDC_CAP_SIZE_DELETE);
  sizeListEnabled = enabled(IDC_CAP_SIZE_LIST);
  timerEditEnabled = enabled(IDC_CAP_TIMER);
  spinEnabled = enabled(IDC_CAP_TIMER_SPIN);
  hotKeyEnabled = enabled(IDC_CAP_HOT_KEY);
  mouseCursorEnabled = enabled(IDC_CAP_MOUSE_CURSOR);
}

// Writes the members as they stand, under the names LoadSettings reads; only the fixed size is
// taken from the control here.
void CScreenCaptureDlg::SaveSettings() {
  auto* list = GetDlgItem<ui::ComboBox>(IDC_CAP_SIZE_LIST);
  if (list && list->GetCurSel() >= 0) {
    int width = 0, height = 0;
    // The selected row is parsed whichever source is chosen, so the size is remembered even when
    // it is not used for this capture. With nothing selected the former size stays.
    ParseCaptureSize(list->GetLBText(list->GetCurSel()), width, height);
    fixedCaptureWidth = width;
    fixedCaptureHeight = height;
  }
  foundation::RegKey key;
  key.Open(platform::HKEY_CURRENT_USER, kScreenCaptureKey);
  WriteInt(key, "IncMouseCursor", includeMouseCursor);
  WriteInt(key, "TimerDelay", timerDelay);
  WriteInt(key, "Destination", destination);
  WriteInt(key, "Source", source);
  WriteInt(key, "InitCapture", startMode);
  WriteInt(key, "OpenInEditor", openInEditor);
  WriteInt(key, "BTNDelEnWin", deleteButtonEnabled);
  WriteInt(key, "CBRegionSizeEnWin", sizeListEnabled);
  WriteInt(key, "EDITTimerEnWin", timerEditEnabled);
  WriteInt(key, "UDEnWin", spinEnabled);
  WriteInt(key, "HotkeyEnWin", hotKeyEnabled);
  WriteInt(key, "IncMouseCursorEnWin", mouseCursorEnabled);
  WriteShort(key, "HotkeyModifiers", hotKeyModifiers);
  WriteShort(key, "VirtualKeyCode", virtualKeyCode);
  WriteInt(key, "FixedCaptureHeight", fixedCaptureHeight);
  WriteInt(key, "FixedCaptureWidth", fixedCaptureWidth);
  if (list) {
    // False when the selection rests on the closing custom row, which is not a size; the history
    // call is told so.
    const bool notLast = list->GetCurSel() != list->GetCount() - 1;
    foundation::SaveComboHistory(list, notLast, 0, 0, kScreenCaptureKey, "CBRegionSize");
  }
}

// Copies the members without reading any control. The callbacks are left to OnOK, which picks them
// by destination.
CaptureRequest CScreenCaptureDlg::MakeRequest() const {
  CaptureRequest r;
  r.source = source;
  r.startMode = startMode;
  r.destination = destination;
  r.includeMouseCursor = includeMouseCursor;
  r.showTips = showTips;
  r.timerDelay = timerDelay;
  r.fixedWidth = fixedCaptureWidth;
  r.fixedHeight = fixedCaptureHeight;
  // Only the request carries the registration form; the member and the registry keep the control's
  // form.
  r.hotKeyModifiers = RegistrationModifiers(hotKeyModifiers);
  r.virtualKey = virtualKeyCode;
  // The owner is the dialog's parent and not the dialog itself, which ends as soon as the starter
  // has returned.
  r.owner = parentWidget();
  return r;
}

void CScreenCaptureDlg::OnOK() {
  TakeValues();
  // A hot key counts as missing when key code and modifiers are both zero. The dialog then warns
  // and ends with 0, before anything is saved or minimised.
  if (startMode == kCaptureOnHotKey && hotKeyModifiers == 0 && virtualKeyCode == 0) {
    foundation::ResMessageBoxText(GetSafeHwnd(), IDS_NO_HOT_KEY, windowTitle().toStdString(),
                                  foundation::MB_OK | foundation::MB_ICONWARNING);
    EndDialog(0);
    return;
  }
  // 0 and 60 are both accepted, matching the range of the spin; text that could not be read
  // arrives here as -1.
  if (startMode == kCaptureOnTimer && (timerDelay < 0 || timerDelay > 60)) {
    EndDialog(0);
    return;
  }
  SaveSettings();
  CaptureRequest request = MakeRequest();
  // Done before the starter is called, so the program's own windows are out of the way when the
  // capture begins.
  MinimiseCaptureWindows();
  switch (destination) {
    case kCaptureToClipboard:
      // The clipboard has a callback field of its own; file and editor share pictureCallback and
      // differ only in the function put there.
      request.clipboardCallback = CaptureClipboardCallback;
      break;
    case kCaptureToFile:
      request.pictureCallback = CaptureSaveCallback;
      break;
    case kCaptureToEditor:
      request.pictureCallback = CaptureEditorCallback;
      break;
    default:
      EndDialog(destination - 2);
      return;
  }
  const int started = CurrentStarter()(request);
  // A capture that could not be set up (no global hot key without X) hides nothing.
  if (!started) RestoreCaptureWindows();
  // The starter's return value becomes the dialog's result, so the caller can tell a started
  // capture (non-zero) from a failed one (0).
  EndDialog(started);
}

// Matches the dependent controls to the chosen source: the size list and its delete button belong
// to fixed size, and the cursor option is offered for a screen or a whole window. Sources without
// a case leave these controls as they are.
void CScreenCaptureDlg::OnSourceClicked(UINT id) {
  switch (id) {
    case IDC_CAP_FIXED_SIZE:
      EnableDlgItem(IDC_CAP_SIZE_LIST, true);
      EnableDlgItem(IDC_CAP_SIZE_DELETE, true);
      EnableDlgItem(IDC_CAP_MOUSE_CURSOR, false);
      // The box is cleared as well as disabled, because TakeValues reads its check mark without
      // asking whether it is enabled.
      CheckDlgButton(IDC_CAP_MOUSE_CURSOR, 0);
      break;
    case IDC_CAP_CURRENT_SCREEN:
    case IDC_CAP_WHOLE_WINDOW:
      EnableDlgItem(IDC_CAP_SIZE_LIST, false);
      EnableDlgItem(IDC_CAP_SIZE_DELETE, false);
      EnableDlgItem(IDC_CAP_MOUSE_CURSOR, true);
      break;
    case IDC_CAP_REGION:
      EnableDlgItem(IDC_CAP_SIZE_LIST, false);
      EnableDlgItem(IDC_CAP_SIZE_DELETE, false);
      EnableDlgItem(IDC_CAP_MOUSE_CURSOR, false);
      CheckDlgButton(IDC_CAP_MOUSE_CURSOR, 0);
      break;
    default:
      break;
  }
}

void CScreenCaptureDlg::OnDestinationClicked(UINT id) {
  const int index = IndexOf(kDestinationRadios, id);
  // Ids outside the destination group are ignored, which also keeps the icon index within its
  // table.
  if (index < 0) return;
  if (auto* icon = GetDlgItem<ui::Static>(IDC_CAP_DEST_ICON))
    icon->SetIcon(ui::LoadIcon(kDestinationIcons[index]), 16);
  if (id == IDC_CAP_TO_CLIPBOARD) EnableDlgItem(IDC_CAP_OPEN_IN_EDITOR, false);
  if (id == IDC_CAP_TO_FILE) EnableDlgItem(IDC_CAP_OPEN_IN_EDITOR, true);
}

// Hot key and timer controls are enabled in opposition; an id other than the hot key radio button
// is treated as timer mode.
void CScreenCaptureDlg::OnStartModeClicked(UINT id) {
  const bool hotKey = id == IDC_CAP_HOT_KEY_RADIO;
  EnableDlgItem(IDC_CAP_HOT_KEY, hotKey);
  EnableDlgItem(IDC_CAP_TIMER, !hotKey);
  EnableDlgItem(IDC_CAP_TIMER_SPIN, !hotKey);
  if (hotKey) {
    if (QWidget* control = GetDlgItem(IDC_CAP_HOT_KEY)) control->setFocus();
  } else if (auto* spin = GetDlgItem<ui::SpinButton>(IDC_CAP_TIMER_SPIN)) {
    spin->SetRange(0, 60);
  }
}

void CScreenCaptureDlg::AddCustomSize(int width, int height) {
  auto* list = GetDlgItem<ui::ComboBox>(IDC_CAP_SIZE_LIST);
  if (!list) return;
  const SIZE screen = ScreenSize();
  // Sizes from 1 x 1 up to the full screen are accepted, so on 1920 x 1080 a width of 1920 passes
  // and 1921 does not. The check is needed even with limited spins, since numbers can be typed.
  if (width <= 0 || height <= 0 || width > screen.cx || height > screen.cy) {
    foundation::ResMessageBoxText(GetSafeHwnd(), IDS_SIZE_INVALID, windowTitle().toStdString(),
                                  foundation::MB_OK | foundation::MB_ICONWARNING);
  } else {
    const std::string text = FormatCaptureSize(width, height);
    if (list->FindStringExact(-1, text) >= 0) {
      foundation::ResMessageBoxText(GetSafeHwnd(), IDS_SIZE_EXISTS, windowTitle().toStdString(),
                                    foundation::MB_OK | foundation::MB_ICONWARNING);
    } else {
      // Inserting at the top keeps the custom entry last and lets the selection below land on the
      // new size.
      list->InsertString(0, text);
    }
  }
  // Also runs after a rejected size, so the selection moves off the custom entry and OnOK does not
  // take that row for a size.
  list->SetCurSel(0);
}

void CScreenCaptureDlg::OnSizeListChanged() {
  auto* list = GetDlgItem<ui::ComboBox>(IDC_CAP_SIZE_LIST);
  // Only the last row, the custom entry, opens the size dialog; picking an ordinary size needs no
  // further step.
  if (!list || list->GetCurSel() != list->GetCount() - 1) return;
  const SIZE screen = ScreenSize();
  ui::Dialog size(SizeTemplate(), this);
  // The controls are created ahead of DoModal so that ranges and starting values can be set, and
  // the window is hidden until it runs.
  size.Create(this);
  size.hide();
  if (auto* spin = size.GetDlgItem<ui::SpinButton>(IDC_CAP_WIDTH_SPIN))
    spin->SetRange(0, screen.cx);
  if (auto* spin = size.GetDlgItem<ui::SpinButton>(IDC_CAP_HEIGHT_SPIN))
    spin->SetRange(0, screen.cy);
  size.SetDlgItemInt(IDC_CAP_WIDTH, 100);
  size.SetDlgItemInt(IDC_CAP_HEIGHT, 100);
  if (size.DoModal() == ui::IDOK) {
    // The numbers are read after the dialog has closed, which works because the object lives on
    // the stack until this handler returns.
    AddCustomSize(size.GetDlgItemInt(IDC_CAP_WIDTH), size.GetDlgItemInt(IDC_CAP_HEIGHT));
  } else {
    list->SetCurSel(0);
  }
}

void CScreenCaptureDlg::OnDeleteSize() {
  auto* list = GetDlgItem<ui::ComboBox>(IDC_CAP_SIZE_LIST);
  if (!list) return;
  const int selected = list->GetCurSel();
  // The custom entry cannot be deleted, and at least three rows are required so that one size
  // remains beside it: with one size and the custom entry, nothing is removed.
  if (selected >= 0 && selected != list->GetCount() - 1 && list->GetCount() >= 3)
    list->DeleteString(selected);
  list->SetCurSel(0);
}

LRESULT CScreenCaptureDlg::OnHelpRequest(WPARAM, LPARAM info) {
  // The message parameter carries a pointer to the help record, whose item tells which control was
  // asked about; a null pointer shows nothing.
  const auto* help = reinterpret_cast<const ui::HELPINFO*>(info);
  if (help)
    ui::ShowControlHelp(help->item, GetCaptureHandOver().helpFile, ui::HH_TP_HELP_WM_HELP,
                        ui::ControlHelpIds(GetTemplate()), this);
  return 1;
}

LRESULT CScreenCaptureDlg::OnContextHelp(WPARAM window, LPARAM) {
  // Here the first parameter carries the widget pointer itself, so no record has to be unpacked as
  // in OnHelpRequest.
  ui::ShowControlHelp(reinterpret_cast<QWidget*>(window), GetCaptureHandOver().helpFile,
                      ui::HH_TP_HELP_CONTEXTMENU, ui::ControlHelpIds(GetTemplate()), this);
  return 0;
}

void CScreenCaptureDlg::OnHelp() {
  // Opens the help topic for the whole dialog, in contrast to the two handlers above, which show
  // pop-up help for one control.
  ui::HtmlHelp(this, GetCaptureHandOver().helpFile, ui::HH_HELP_CONTEXT, kScreenCaptureHelpTopic);
}

}  // namespace app
