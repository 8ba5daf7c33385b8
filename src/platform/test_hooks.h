#pragma once
// Hooks through which tests and the start-up benchmark watch and steer the real program
// (they start the built executable, so the environment is the only way in). None is set in
// normal use, and then each costs one getenv.
//
//   PICORA_TEST_EVENT_LOG=file  each window built, message box shown, command dispatched and
//                               stage passed appends one line; message boxes are answered
//                               with their first button instead of being shown
//   PICORA_TEST_STARTUP_GATE=file  start-up waits (at most 10 s) for the file to exist before
//                               it reads its own command line
//   PICORA_TEST_BUSY=1          the program starts busy, as during a long catalog operation
//   PICORA_TEST_REFUSE_CLOSE=1  the browser and viewer windows refuse to close
//   PICORA_TEST_SILENT_CHANNEL=1  the channel takes connections and never answers
//   PICORA_HANDOVER_TIMEOUT_MS=n  how long a second start waits for the first (5000)
//   PICORA_TEST_TRAY_HOST=1     a tray host counts as present (offscreen runs have none)
//   PICORA_TEST_EXIT_AT_EXPOSE=1  the process ends (exit code 0, nothing saved) the moment
//                               its first window is exposed: the start-up benchmark's mark
#include <string>

namespace platform::testhooks {

bool EventLogActive();
// Appends one line to the event log (when one is set); safe from any thread.
void Log(const std::string& line);
// Waits for the start-up gate file, when one is set.
void WaitForStartupGate();
bool StartBusy();
bool RefuseClose();
bool SilentChannel();
int HandOverTimeoutMs();
bool TrayHostPresent();
bool ExitAtFirstExpose();

}  // namespace platform::testhooks
