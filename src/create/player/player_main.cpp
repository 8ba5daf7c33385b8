/*
 * Runs the slide-show player from its command line to its exit code. RunSlideShowPlayer reads the
 * arguments, then the environment, sets up threads and Qt, finds a show and hands it to the engine
 * to play or to draw its first frame. The show packaged in the program's own file comes first, and
 * the screen saver's pictures are tried only when that fails and a screen saver is wanted.
 * Failures found here end through Fail, with a message on stderr.
 */
#include "create/player/player_main.h"

#include <QApplication>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "create/player/kespa_show.h"
#include "create/player/show_package.h"
#include "create/slideshow/glimmerbox_options.h"
#include "create/slideshow/kespa_data.h"
#include "foundation/threads/thread_lib.h"
#include "platform/folders.h"

namespace create {

namespace {

constexpr int kExitPlayed = 0;
constexpr int kExitNoShow = 1;
constexpr int kExitUsage = 2;

int Fail(const std::string& text, int code) {
  std::fprintf(stderr, "picora-slideshow-player: %s\n", text.c_str());
  return code;
}

// The thread registry the engine's render thread is made through, for the program's run.
struct Threads {
  Threads() { foundation::ThreadLib::Init(); }
  ~Threads() { foundation::ThreadLib::Exit(); }
};

}  // namespace

// `id` is written only on success. "0x2a00007" gives 44040199, while "12ab" is refused because the
// parse must reach the end of the text.
bool ParseWindowId(const std::string& text, std::uintptr_t& id) {
  if (text.empty()) return false;
  // strtoull sets errno on overflow but never clears it, so an older error would otherwise be
  // taken for one of this call.
  errno = 0;
  char* end = nullptr;
  // "0x..." as XScreenSaver writes it, or a plain number.
  const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
  if (errno != 0 || !end || *end != '\0' || value == 0 ||
      value > std::numeric_limits<std::uintptr_t>::max() || text.front() == '-')
    return false;
  id = std::uintptr_t(value);
  return true;
}

// An option that needs a value but stands last fails its `i + 1 < argc` test and ends as an
// unknown argument.
bool ReadPlayerArguments(int argc, char** argv, PlayerArguments& args, std::string& problem) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-s" || arg == "/s") {
      args.screenSaver = true;
    } else if (arg == "-root") {
      // XScreenSaver's hacks are told to draw on its window; the window comes with it.
      args.screenSaver = true;
    } else if (arg == "-window-id" && i + 1 < argc) {
      if (!ParseWindowId(argv[++i], args.windowId)) {
        problem = std::string("no window: ") + argv[i];
        return false;
      }
      args.screenSaver = true;
    } else if (arg == "--first-frame" && i + 1 < argc) {
      args.firstFrame = argv[++i];
    } else {
      problem = "unknown argument " + arg;
      return false;
    }
  }
  return true;
}

int RunSlideShowPlayer(int argc, char** argv) {
  PlayerArguments args;
  std::string problem;
  if (!ReadPlayerArguments(argc, argv, args, problem))
    return Fail(problem + "\nusage: " + kPlayerUsage, kExitUsage);
  // A window given on the command line wins; the environment is then not even read.
  if (!args.windowId) {
    // XScreenSaver names the window a screen saver plays in.
    const char* window = std::getenv("XSCREENSAVER_WINDOW");
    if (window && *window) {
      if (!ParseWindowId(window, args.windowId))
        return Fail(std::string("XSCREENSAVER_WINDOW is no window: ") + window, kExitUsage);
      args.screenSaver = true;
    }
  }
  // Made before the application and the show, so it is destroyed after them.
  const Threads threads;
  QApplication application(argc, argv);
  SlideShowPlayer* player = SlideShowPlayerSlot();
  if (!player) return Fail("no slide-show engine", kExitNoShow);
  // Owns the temporary sound files that the show names by path, so it must live until the engine
  // is done.
  ShowPackage package;
  std::string error;
  PlayerShow show;
  if (package.Open(platform::GetProgramPath(), error)) {
    show = package.MakeShow(args.screenSaver);
  } else if (!args.screenSaver ||
             !MakeKespaShow(KespaDataPath(), CGlimmerboxOptions::DefaultKeyPath(), show, error)) {
    // The player alone is the screen saver of the screen-saver dialog's pictures.
    return Fail(error, kExitNoShow);
  }
  show.hostWindow = args.windowId;
  const std::string firstFrame = args.firstFrame;
  if (!firstFrame.empty()) {
    const QImage frame = player->FirstFrame(std::move(show));
    if (frame.isNull()) return Fail("the show cannot start", kExitNoShow);
    if (!frame.save(QString::fromStdString(firstFrame), "PNG"))
      return Fail("cannot write " + firstFrame, kExitNoShow);
    return kExitPlayed;
  }
  // The engine's own result becomes the exit code.
  return player->Play(std::move(show));
}

}  // namespace create
