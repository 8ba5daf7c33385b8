#pragma once
// What the screen-capture dialog hands to the capture library: what to capture, how the
// capture starts, and the callbacks that receive the picture.
#include <cstdint>

#include "imaging/handles.h"

class QWidget;

namespace app {

// Sources, destinations and start modes as the dialog stores them.
enum CaptureSource : int32_t {
  kCaptureCurrentScreen = 0,
  kCaptureWholeWindow = 1,
  kCaptureWindowContents = 2,
  kCaptureFixedSize = 3,
  kCaptureRegion = 4,
  kCaptureChildWindow = 5,
  kCaptureMenu = 6,
  kCaptureAllScreens = 7,
};
enum CaptureDestination : int32_t {
  kCaptureToClipboard = 0,
  kCaptureToFile = 1,
  kCaptureToEditor = 2,
};
enum CaptureStart : int32_t {
  kCaptureOnHotKey = 0,
  kCaptureOnTimer = 1,
  kCaptureOnRightButton = 2,
};

// Hot-key modifiers in the registration form.
inline constexpr uint16_t MOD_ALT = 0x1;
inline constexpr uint16_t MOD_CONTROL = 0x2;
inline constexpr uint16_t MOD_SHIFT = 0x4;

// The picture callback gets a packed bitmap it frees; the clipboard callback is called
// after the picture went to the clipboard.
using CapturePictureFn = int (*)(imaging::HGLOBAL packedDib, int reserved);
using CaptureClipboardFn = int (*)();

struct CaptureRequest {
  int32_t source = kCaptureCurrentScreen;
  int32_t startMode = kCaptureOnHotKey;
  int32_t destination = kCaptureToClipboard;
  int32_t unused12 = 0;
  int32_t includeMouseCursor = 0;
  int32_t showTips = 0;
  int32_t timerDelay = 0;  // seconds
  int32_t fixedWidth = 0;
  int32_t fixedHeight = 0;
  uint16_t hotKeyModifiers = 0;  // MOD_ flags
  uint16_t virtualKey = 0;
  int32_t unused40 = 0;
  QWidget* owner = nullptr;
  int32_t unused48 = 0;
  CapturePictureFn pictureCallback = nullptr;
  CaptureClipboardFn clipboardCallback = nullptr;
};

// The capture library: waits for the trigger the request names, captures, and calls back.
// 1 when the capture was set up (it happens later), 0 when it could not be.
int StartScreenCapture(const CaptureRequest& request);
// Ends a capture that is still waiting for its trigger.
void CancelScreenCapture();
// Whether a capture waits for its trigger.
bool IsScreenCaptureWaiting();

}  // namespace app
