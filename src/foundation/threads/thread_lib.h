#pragma once
// The program's registry of threads. Worker threads are created suspended through it, then
// named, given a priority and resumed by their creators. Registered threads exchange
// synchronous messages (send, receive, reply), on which the request service is built.
//
// Linux has no safe way to suspend or kill another thread, so both are cooperative here:
// SuspendThread pauses a thread at its next call into this library (send, receive, reply),
// and TerminateThread takes the thread out of the registry at once (waking every thread that
// waits on it, with failure) while the thread itself finds every later call failing and runs
// to the end of its function. WaitForThreadExit waits until a thread's function has returned.
//
// Thread ids are the kernel's thread ids. All functions return 0 on failure.
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/wintypes.h"

namespace foundation {

struct ThreadMessage {
  DWORD peer = 0;  // the sender's id when sending; the replier's id in a reply
  int value = 0;   // payload, meaning chosen by the users
  void* data = nullptr;
};

using ThreadFunction = int (*)(void* userData);

namespace ThreadLib {

enum ThreadState {
  kEnded = 0,
  kCreated = 1,  // suspended, waiting for ResumeThread
  kRunning = 2,
  kQueuedSender = 3,     // queued in its target's incoming list
  kWaitingReceiver = 4,  // blocked in ReceiveMessage
  kAwaitingReply = 5,
};

inline constexpr unsigned kBucketCount = 1999;

// Sets up the registry and registers the calling (main) thread; returns its id.
DWORD Init();
// Takes the registry down; threads still ending afterwards leave it alone.
int Exit();

// Creates a registered thread, suspended; returns its id. With `guarded` an exception that
// leaves the function is reported ("ThreadLib::Thread Exception::<name>") and ends the thread
// with exit code 0; without it, the exception is not caught.
DWORD CreateThread(ThreadFunction function, void* userData, int guarded);
// The same with a stack of (stackKb & 0xFFFFFF) KB (0: default).
DWORD CreateThreadEx(ThreadFunction function, void* userData, unsigned stackKb, int guarded);
// Starts a created (state 1) thread and sets it running.
int ResumeThread(DWORD id);
// Lets a thread go (from its start gate or a pause) without looking at its state.
int ResumeSuspended(DWORD id);
int SuspendThread(DWORD id);
int TerminateThread(DWORD id);
int SetThreadName(DWORD id, const char* name);
// Level 0 lowest .. 4 highest. A normal user cannot raise a thread above the process's own
// priority, so levels 2 to 4 all run at it; a refused raise is not a failure.
int SetPriority(DWORD id, int level);
int AttachCurrentThread();
int DetachCurrentThread();

// Sends `buffer` to `target` and waits for the reply; returns the replier's id. Returns 0
// when either thread is unknown, the target has ended, or the target ends (or is terminated)
// before it replies.
DWORD SendMessage(DWORD target, ThreadMessage* buffer);
// Waits for the next message; returns the sender's id (0 on failure).
DWORD ReceiveMessage(ThreadMessage* buffer);
// Answers a sender whose message the calling thread received.
int ReplyMessage(DWORD sender, ThreadMessage* reply);
// Answers a sender on behalf of `replier`, the thread it sent to.
int ReplyMessageTo(DWORD sender, DWORD replier, ThreadMessage* reply);

// Waits until the function of a thread created here has returned (negative: no limit);
// 1 when it has (or the id is not a live thread of this library). While the program ends
// (SetEndingBound) a wait without limit lasts at most the bound: a thread that has not ended
// by then (blocked in the kernel: a FIFO, a hung network file system) ends the process, with
// a line on stderr naming it, rather than keep the user's quit waiting for ever.
int WaitForThreadExit(DWORD id, int timeoutMs);
// The program has decided to end (`boundMs` >= 0) or taken that back (negative). Init
// takes it back too.
void SetEndingBound(int boundMs);

DWORD CurrentThreadId();
unsigned BucketOf(DWORD id);
// Inspection: the state of a registered thread, or -1 when unknown; its name; the count.
int GetThreadState(DWORD id);
std::string GetThreadName(DWORD id);
int GetThreadCount();
// How many registered threads bear one of `names`.
int CountThreadsNamed(std::initializer_list<std::string_view> names);

}  // namespace ThreadLib
}  // namespace foundation
