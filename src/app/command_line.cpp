/*
 * Turns an argument vector into one action. The line is first classified as a whole, then walked
 * switch by switch to collect flags and paths, and only then acted on. The viewer flags wait in
 * members until PrepareViewer writes them into the viewer's options, so the walk must be finished
 * before a viewer is prepared. Device and disc switches end the walk early and reach a browser
 * window as a posted record. The encoding pair carries a vector as one text and must stay each
 * other's inverse.
 */
#include "app/command_line.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/app_messages.h"
#include "app/app_paths.h"
#include "app/picora_app.h"
#include "foundation/util/wildcard.h"
#include "frames/print_request.h"
#include "platform/test_hooks.h"
#include "platform/text_case.h"
#include "plugins/plugin_host.h"
#include "ui/frame/frame_wnd.h"
#include "ui/window.h"

namespace fs = std::filesystem;

namespace app {
namespace {

// The exit status of a start whose print job could not be started.
constexpr int kExitPrintFailed = 1;

// One row of the switch table. A prefix row keeps the ':' in its name, so whatever follows the
// name is the value.
struct SwitchName {
  const char* name;
  Switch kind;
  bool prefix;  // the name ends in ':' and a value follows
};

// The first matching row wins. Rows without a prefix must match the whole name, so "p" does not
// catch "p!", and "seq:forward" is a fixed word in spite of its colon.
constexpr SwitchName kSwitches[] = {
    {"p", Switch::kPrint, false},
    {"p!", Switch::kPrintNow, false},
    {"detect:", Switch::kDetect, true},
    {"stidevice:", Switch::kStiDevice, true},
    {"stievent:", Switch::kStiEvent, true},
    {"createphotodisc:", Switch::kCreatePhotoDisc, true},
    {"fullscreen", Switch::kFullScreen, false},
    {"ss", Switch::kSlideShow, false},
    {"seq:forward", Switch::kSequenceForward, false},
    {"seq:reverse", Switch::kSequenceReverse, false},
    {"seq:random", Switch::kSequenceRandom, false},
    {"sync", Switch::kSync, false},
    {"ee", Switch::kEdit, false},
    {"v", Switch::kViewer, false},
    {"tray", Switch::kTray, false},
    {"dde", Switch::kDde, false},
    {"kill", Switch::kKill, false},
};

// Looks at the whole path, so a '*' or '?' in a folder's name counts too.
bool HasWildcards(const std::string& path) {
  return path.find_first_of("*?") != std::string::npos;
}

// For messages only: blanks inside an argument are not marked, so the text cannot be split again.
std::string Join(const std::vector<std::string>& args) {
  std::string text;
  for (const auto& arg : args) text += (text.empty() ? "" : " ") + arg;
  return text;
}

// The argument vector with "--" resolved: each argument with its switch (kNone for paths).
std::vector<std::pair<std::string, ParsedSwitch>> Classify(const std::vector<std::string>& args) {
  std::vector<std::pair<std::string, ParsedSwitch>> out;
  bool switches = true;
  for (const auto& arg : args) {
    // After "--" each argument gets the default kNone, so "/v" becomes a path, and so does a
    // second "--".
    ParsedSwitch parsed = switches ? ParseSwitch(arg) : ParsedSwitch{};
    if (parsed.kind == Switch::kEndOfSwitches) {
      switches = false;
      continue;
    }
    out.emplace_back(arg, std::move(parsed));
  }
  return out;
}

// Counts the raw vector: {"--", "/kill"} has two entries and does not qualify.
bool SoleSwitch(const std::vector<std::string>& args, Switch kind) {
  return args.size() == 1 && ParseSwitch(args[0]).kind == kind;
}

void ToFront(IBrowser* window) {
  if (window) ActivateWindow(window->GetFrameWnd());
}

}  // namespace

// An argument that matches no row is a path: "/detect:wia:Cam" gives kDetect with "wia:Cam", while
// "/home/me" gives kNone. A file whose full path equals a switch can therefore be named only after
// "--".
ParsedSwitch ParseSwitch(std::string_view argument) {
  if (argument == "--") return {Switch::kEndOfSwitches, {}};
  std::string_view name;
  // The length tests leave at least one character for the name; a lone "/" is a path.
  if (argument.size() > 2 && argument.substr(0, 2) == "--")
    name = argument.substr(2);
  else if (argument.size() > 1 && argument[0] == '/')
    name = argument.substr(1);
  else
    return {};
  for (const auto& entry : kSwitches) {
    const std::string_view known(entry.name);
    if (entry.prefix) {
      // The value keeps its case and may be empty: "/detect:" alone still yields kDetect, and the
      // handler has to cope with that.
      if (name.size() >= known.size() &&
          platform::EqualsNoCase(name.substr(0, known.size()), known))
        return {entry.kind, std::string(name.substr(known.size()))};
    } else if (platform::EqualsNoCase(name, known)) {
      return {entry.kind, {}};
    }
  }
  return {};
}

std::vector<std::string> AbsoluteArguments(const std::vector<std::string>& args,
                                           const std::string& workingFolder) {
  std::vector<std::string> out;
  bool switches = true;
  for (const auto& arg : args) {
    const ParsedSwitch parsed = switches ? ParseSwitch(arg) : ParsedSwitch{};
    // The "--" itself is passed on as well, so the receiver stops looking for switches at the same
    // place.
    if (parsed.kind == Switch::kEndOfSwitches) switches = false;
    if (parsed.kind != Switch::kNone || arg.empty() || arg[0] == '/') {
      out.push_back(arg);
      continue;
    }
    // Works on the text alone: "../b.png" against "/home/u" gives "/home/b.png" without touching
    // the disk or resolving links.
    out.push_back((fs::path(workingFolder) / arg).lexically_normal().string());
  }
  return out;
}

// An empty argument becomes a pair of quotes and so survives the round trip; an empty vector
// becomes an empty text, which decodes to an empty vector again.
std::string EncodeArguments(const std::vector<std::string>& args) {
  std::string text;
  for (const auto& arg : args) {
    // After the first argument the text holds at least its two quotes, so this puts a blank
    // between arguments and none in front.
    if (!text.empty()) text += ' ';
    text += '"';
    for (char c : arg) {
      if (c == '"' || c == '\\') text += '\\';
      text += c;
    }
    text += '"';
  }
  return text;
}

std::optional<std::vector<std::string>> DecodeArguments(std::string_view text) {
  std::vector<std::string> args;
  std::size_t i = 0;
  for (;;) {
    while (i < text.size() && text[i] == ' ') ++i;
    // The one successful way out. A text that is empty or all blanks gives an empty list, which
    // differs from nullopt.
    if (i == text.size()) return args;
    if (text[i] != '"') return std::nullopt;
    ++i;
    std::string arg;
    for (;;) {
      if (i == text.size()) return std::nullopt;  // no closing quote
      const char c = text[i++];
      if (c == '"') break;
      if (c == '\\') {
        if (i == text.size()) return std::nullopt;
        // The escaped character is taken as it stands: a backslash before 'n' gives the letter n,
        // not a line break.
        arg += text[i++];
      } else {
        arg += c;
      }
    }
    // A closing quote must be followed by a blank or the end, so two quoted arguments without a
    // blank between them are refused, not joined.
    if (i < text.size() && text[i] != ' ') return std::nullopt;
    args.push_back(std::move(arg));
  }
}

CCommandLine::CCommandLine(CPicoraApp& application, std::string workingFolder)
    : application_(application), workingFolder_(std::move(workingFolder)) {}

std::string CCommandLine::Absolute(const std::string& path) const {
  std::string out = path;
  // Without its last slash, "/data/pics/" has the file name "pics", which IsBrowsablePath needs
  // for its extension test. Texts of up to three characters, "/" among them, stay as they are.
  if (out.size() > 3 && out.back() == '/') out.pop_back();
  if (out.empty() || out[0] != '/') out = (fs::path(workingFolder_) / out).string();
  return fs::path(out).lexically_normal().string();
}

// Precedence runs from top to bottom: no arguments, the viewer switch, the sole switches, the
// device and disc switches, printing, a followed folder, files, folders. The first that applies
// decides, and what nothing could open ends in CannotOpen.
int CCommandLine::Process(const std::vector<std::string>& args) {
  if (args.empty()) return OpenBrowser(nullptr);

  const auto classified = Classify(args);
  // The viewer switch wins wherever it stands before "--"; paths and other switches beside it are
  // ignored.
  if (std::any_of(classified.begin(), classified.end(),
                  [](const auto& a) { return a.second.kind == Switch::kViewer; }))
    return OpenViewerOnly();
  // Nothing is opened for these two, yet the line counts as handled. Beside other arguments they
  // reach the default case below and are treated as paths.
  if (SoleSwitch(args, Switch::kTray) || SoleSwitch(args, Switch::kDde)) return 1;
  if (SoleSwitch(args, Switch::kKill)) {
    // Only when every window has closed: a window that refused keeps its unsaved work.
    if (application_.CloseAllWindows()) {
      if (QWidget* main = application_.GetMainWnd())
        if (auto* window = ui::Window::FromWidget(main)) window->PostMessage(ui::WM_CLOSE);
    }
    return 0;
  }

  bool print = false;
  bool printNow = false;
  bool edit = false;
  std::string device, event;
  std::optional<std::string> syncFolder;
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < classified.size(); ++i) {
    const auto& [arg, parsed] = classified[i];
    switch (parsed.kind) {
      case Switch::kPrint:
        print = true;
        break;
      case Switch::kPrintNow:
        print = printNow = true;
        break;
      case Switch::kDetect:
        // Returns in the middle of the walk: later arguments are not looked at, and flags already
        // collected have no effect.
        return PostDeviceDetected(parsed.rest);
      case Switch::kStiDevice:
      case Switch::kStiEvent:
        (parsed.kind == Switch::kStiDevice ? device : event) = parsed.rest;
        // The two switches may come in either order; the record is posted as soon as both have a
        // value.
        if (!device.empty() && !event.empty()) return PostStillImageEvent(device, event);
        break;
      case Switch::kCreatePhotoDisc:
        return PostCreatePhotoDisc(parsed.rest);
      case Switch::kFullScreen:
        fullScreen_ = true;
        break;
      case Switch::kSlideShow:
        slideShow_ = true;
        break;
      case Switch::kSequenceForward:
      case Switch::kSequenceReverse:
      case Switch::kSequenceRandom:
        // Order 0 is a real choice (forward), so a separate flag has to tell it from no choice at
        // all.
        sequenceGiven_ = true;
        sequenceOrder_ = parsed.kind == Switch::kSequenceForward   ? 0
                         : parsed.kind == Switch::kSequenceReverse ? 1
                                                                   : 2;
        break;
      case Switch::kSync:
        if (i + 1 >= classified.size()) {
          ShowMessage(kStringSyncNeedsFolder);
          return 0;
        }
        // The next argument is the folder whatever it was classified as, so "/sync /p" follows
        // "/p" and does not print. Stepping the index keeps it out of the paths.
        syncFolder = classified[++i].first;
        break;
      case Switch::kEdit:
        edit = true;
        break;
      default:
        paths.push_back(arg);
        break;  // a path (also "/tray" among others)
    }
  }

  std::vector<std::string> folders, files;
  for (const auto& path : paths) {
    const std::string absolute = Absolute(path);
    std::error_code ec;
    if (IsBrowsablePath(absolute)) {
      // A browsable path that does not exist is dropped here; if nothing else is left, the line
      // ends in CannotOpen. Files are not checked at this point.
      if (fs::exists(absolute, ec)) folders.push_back(absolute);
    } else {
      files.push_back(absolute);
    }
  }

  // Printing gets the files alone, so folders on the same line are ignored.
  if (print) return Print(files, printNow);
  if (syncFolder) return SyncFolder(Absolute(*syncFolder));
  if (!files.empty()) {
    ViewerWindow* viewer = PrepareViewer();
    if (viewer) {
      ViewerOpenRequest request;
      request.files = files;
      int viewAll = 0;
      if (COptions* options = viewer->GetOptions()) {
        auto handle = options->GetViewerOptions();
        viewAll = handle.Access()->viewAll;
      }
      // The whole folder is viewed only for a single file with viewAll set; two or more files are
      // opened as exactly that list.
      if (files.size() == 1 && viewAll) request.options |= ViewerOpenRequest::kViewFolder;
      if (edit) request.options |= ViewerOpenRequest::kEdit;
      ToFront(viewer);
      // Sent, not posted: the request lives on this stack and must outlast its handling. A result
      // of 0 falls through to CannotOpen.
      if (viewer->GetFrameWnd()->SendMessage(WM_VIEWER_OPEN_FILES, 0, LPARAM(&request))) return 1;
    }
  } else if (!folders.empty()) {
    // Reached only when no file was given, and only the first folder is opened.
    return OpenBrowser(&folders.front());
  }
  return CannotOpen(args);
}

// Does not go through PrepareViewer, so full-screen, slide-show and sequence switches on the same
// line do not touch the options.
int CCommandLine::OpenViewerOnly() {
  ViewerWindow* viewer = application_.GetOrCreateViewer(false);
  if (!viewer) return 0;
  viewer->ShowInitial();
  ToFront(viewer);
  return 1;
}

int CCommandLine::OpenBrowser(const std::string* path) {
  BrowserWindow* browser = application_.NewBrowserWindow(path);
  if (!browser) return 0;
  ToFront(browser);
  return 1;
}

int CCommandLine::CannotOpen(const std::vector<std::string>& args) {
  ShowMessage(FormatString(kStringCannotOpen, Join(args)), ui::MB_ICONWARNING);
  return 0;
}

// The extension decides before the disk is asked: "/x/a.ddf" is browsable even if it does not
// exist, which is why Process tests existence itself.
bool CCommandLine::IsBrowsablePath(const std::string& path) const {
  const std::string name = fs::path(path).filename().string();
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos) {
    const std::string extension = name.substr(dot + 1);
    if (platform::EqualsNoCase(extension, "ais") || platform::EqualsNoCase(extension, "ddf"))
      return true;
    // Archive types are known only once the plug-ins have started; until then an archive's path
    // falls through to the folder test.
    if (application_.PlugInsStarted() &&
        application_.GetPlugInHost().manager().IsArchiveExtension(extension))
      return true;
  }
  if (HasWildcards(path)) return false;
  std::error_code ec;
  // The error_code form turns an unreadable path into false where the other form would throw.
  return fs::is_directory(path, ec);
}

namespace {

// A device given by a mounted folder: an absolute path (in place of a drive letter).
bool IsMountedPath(const std::string& text) {
  return !text.empty() && text[0] == '/';
}

}  // namespace

BrowserWindow* CCommandLine::DeviceBrowser() {
  if (BrowserWindow* active = application_.GetActiveBrowser()) return active;
  return application_.NewBrowserWindow(nullptr);
}

// The record is on the heap because the message is handled after this function has returned; its
// ownership goes to PostOwned. A result of 1 means posted, not handled.
int CCommandLine::PostRecord(UINT message, int kind, const std::string& text) {
  BrowserWindow* browser = DeviceBrowser();
  if (!browser) return 0;
  auto record = std::make_unique<DeviceArrivalRecord>();
  record->kind = kind;
  record->text = text;
  return ui::PostOwned(browser->GetFrameWnd()->GetSafeHwnd(), message, 0, std::move(record)) ? 1
                                                                                             : 0;
}

// "wia:Cam" posts the device name "Cam" and "/media/cam" posts a path. Any other text returns 0
// before DeviceBrowser could open a window for nothing.
int CCommandLine::PostDeviceDetected(const std::string& rest) {
  if (rest.size() >= 4 && platform::EqualsNoCase(std::string_view(rest).substr(0, 4), "wia:"))
    return PostRecord(WM_DEVICE_ARRIVED, DeviceArrivalRecord::kDeviceName, rest.substr(4));
  if (!IsMountedPath(rest)) return 0;
  return PostRecord(WM_DEVICE_ARRIVED, DeviceArrivalRecord::kDrivePath, rest);
}

int CCommandLine::PostStillImageEvent(const std::string& device, const std::string&) {
  // The event's identifier says nothing the browser needs: the device name is enough.
  return PostRecord(WM_DEVICE_ARRIVED, DeviceArrivalRecord::kDeviceName, device);
}

int CCommandLine::PostCreatePhotoDisc(const std::string& rest) {
  if (!IsMountedPath(rest)) return 0;
  return PostRecord(WM_MEDIA_INSERTED, DeviceArrivalRecord::kDrivePath, rest);
}

// Writes only what the command line gave, so the other options keep their values. Callers that
// read options must do so after this call.
ViewerWindow* CCommandLine::PrepareViewer() {
  ViewerWindow* viewer = application_.GetOrCreateViewer(false);
  if (!viewer) return nullptr;
  if (COptions* options = viewer->GetOptions()) {
    auto handle = options->GetViewerOptions();
    auto access = handle.Access();
    if (slideShow_) access->ssAuto = 2;
    if (fullScreen_) access->fullScreenMode = 1;
    if (sequenceGiven_) access->ssSequenceMode = sequenceOrder_;
  }
  return viewer;
}

int CCommandLine::SyncFolder(const std::string& folder) {
  ViewerWindow* viewer = PrepareViewer();
  if (!viewer || !viewer->SyncToFolder(folder)) {
    ShowMessage(kStringSyncFolderMissing);
    return 0;
  }
  // The viewer may be one that is already on screen; only a hidden one needs its first showing.
  if (!viewer->GetFrameWnd()->isVisible()) viewer->ShowInitial();
  int ssAuto = 0;
  if (COptions* options = viewer->GetOptions()) {
    auto handle = options->GetViewerOptions();
    ssAuto = handle.Access()->ssAuto;
  }
  // The 2 is the value PrepareViewer writes for a slide show, but it may also have been in the
  // options before.
  if (ssAuto == 2) viewer->ToggleAutoAdvance();
  ToFront(viewer);
  return 1;
}

// Returns 0 on every path, even after a good print; a job's outcome travels through EndStartUpWith
// instead.
int CCommandLine::Print(const std::vector<std::string>& files, bool immediate) {
  if (files.empty()) {
    ShowMessage(kStringPrintNeedsImages);
    return 0;
  }
  PrintDialogs* dialogs = PrintDialogsSlot();
  if (!dialogs) {
    platform::testhooks::Log("print not installed");
    return 0;
  }
  FolderModel* model = application_.Model();
  if (!model) {
    std::fprintf(stderr, "picora: no folder model is installed\n");
    return 0;
  }
  application_.StartPlugInManager(0);
  std::string catalog;
  application_.GetDatabasePath(catalog);
  std::unique_ptr<DataManager> hub = model->NewDataManager(catalog, PrintClientLogPath());
  // Declared after the data manager, so the item references are released before it is destroyed.
  std::vector<DirEntryRefCountPtr> items;
  for (const auto& file : files) {
    if (!HasWildcards(file)) {
      // A file that cannot be looked up is left out without a message, so the list may end up
      // shorter than the arguments, or empty.
      if (auto item = hub->LookupItem(file)) items.push_back(std::move(item));
      continue;
    }
    // The folder's files whose names match the pattern, in name order.
    const fs::path path(file);
    std::vector<std::string> matches;
    std::error_code ec;
    for (fs::directory_iterator it(path.parent_path(), ec), end; !ec && it != end; it.increment(ec))
      if (it->is_regular_file(ec) &&
          foundation::MatchWildcard(it->path().filename().string(), path.filename().string()))
        matches.push_back(it->path().string());
    // The iterator promises no order. The comparison is by bytes, so "B.jpg" comes before "a.jpg".
    std::sort(matches.begin(), matches.end());
    for (const auto& match : matches)
      if (auto item = hub->LookupItem(match)) items.push_back(std::move(item));
  }
  PrintRequest request;
  request.productName = kProductName;
  std::string root;
  application_.GetRegistryRoot(root);
  request.optionsKey = root + "\\PrintOptions";
  request.helpFile = kHelpFileName;
  request.layoutHelpFile = kPrintLayoutHelpFileName;
  bool failed = false;
  if (immediate) {
    // Printed with the stored settings and nothing shown; a job that cannot start is said
    // on the error output and in the exit status, since no window is there to say it.
    request.fullDialog = 0;
    request.interactive = false;
    // Only kPrintFailed counts as a failure; every other result ends the program with status 0.
    failed = dialogs->ShowPrintImagesDialog(request, *hub, items) == kPrintFailed;
    if (failed) {
      platform::testhooks::Log("print failed");
      std::fprintf(stderr, "picora: the print job could not be started\n");
    }
  } else {
    dialogs->ShowPrintDialog(request, *hub, items);
  }
  // The start has done what it was asked: it ends, successfully unless the job failed.
  application_.EndStartUpWith(failed ? kExitPrintFailed : 0);
  return 0;
}

}  // namespace app
