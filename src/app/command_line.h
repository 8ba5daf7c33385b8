#pragma once
// CCommandLine: one command line turned into actions: a browser on a folder, a viewer on
// files, printing, a followed folder, a device or disc event for the browser, or the end of
// the program. The application runs it once on its own arguments and the instance channel
// again, with a fresh object, for every command line a later start hands over.
//
// Arguments stay the argument vector: a switch is a whole argument, "/x" or "--x" in any
// case; "--" ends the switches, so "-- /v" names a file "/v". "/tray", "/dde" and "/kill"
// count only as the sole argument.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/wintypes.h"

class BrowserWindow;
class ViewerWindow;

namespace app {

enum class Switch {
  kNone,  // not a switch: a path
  kEndOfSwitches,
  kPrint,
  kPrintNow,
  kDetect,
  kStiDevice,
  kStiEvent,
  kCreatePhotoDisc,
  kFullScreen,
  kSlideShow,
  kSequenceForward,
  kSequenceReverse,
  kSequenceRandom,
  kSync,
  kEdit,
  kViewer,
  kTray,
  kDde,
  kKill,
};

struct ParsedSwitch {
  Switch kind = Switch::kNone;
  std::string rest;  // what follows the ':' of "/detect:", "/StiDevice:", ...
};

ParsedSwitch ParseSwitch(std::string_view argument);

// The arguments of a hand-over: paths made absolute against `workingFolder`, switches as
// they are (also a path after "--").
std::vector<std::string> AbsoluteArguments(const std::vector<std::string>& args,
                                           const std::string& workingFolder);
// The argument vector as one text: each argument double-quoted, '"' and '\' escaped by a
// backslash, separated by blanks; and back (nothing for a text that is not such a list).
std::string EncodeArguments(const std::vector<std::string>& args);
std::optional<std::vector<std::string>> DecodeArguments(std::string_view text);

class CPicoraApp;

class CCommandLine {
 public:
  // `workingFolder`: the folder relative paths are resolved against.
  CCommandLine(CPicoraApp& application, std::string workingFolder);

  // 1 when something was opened or handed on, 0 otherwise.
  int Process(const std::vector<std::string>& args);

  bool IsBrowsablePath(const std::string& path) const;
  int PostDeviceDetected(const std::string& rest);
  int PostStillImageEvent(const std::string& device, const std::string& event);
  int PostCreatePhotoDisc(const std::string& rest);
  ViewerWindow* PrepareViewer();
  int Print(const std::vector<std::string>& files, bool immediate);
  int SyncFolder(const std::string& folder);

 private:
  int OpenViewerOnly();
  int OpenBrowser(const std::string* path);
  int CannotOpen(const std::vector<std::string>& args);
  std::string Absolute(const std::string& path) const;

  // The browser a device record goes to: the active one, else a new one.
  BrowserWindow* DeviceBrowser();
  int PostRecord(UINT message, int kind, const std::string& text);

  CPicoraApp& application_;
  std::string workingFolder_;
  bool fullScreen_ = false;
  bool slideShow_ = false;
  bool sequenceGiven_ = false;
  int sequenceOrder_ = 0;
};

}  // namespace app
