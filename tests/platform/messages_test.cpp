/*
 * Checks the window message layer by giving windows a handle, posting or sending to it from
 * several threads, and looking at what the handler recorded. Posted messages wait in the queue
 * until the dispatch thread pumps it, while a send returns the handler's result and, on the
 * dispatch thread itself, needs no pump. The dispatcher is shared by the whole process, so tests
 * that replace it put the previous one back. The last test covers registered message numbers,
 * which need neither window nor queue.
 */
#include "platform/messages.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>
#include <vector>

#include "platform/last_error.h"
#include "platform/thread.h"

namespace {

using namespace platform;

// A window that records what it receives and on which thread.
class RecordingWindow : public MessageTarget {
 public:
  // The handle refers to this object, so it is made and destroyed together with it; a message
  // still queued afterwards finds no window.
  RecordingWindow() : hwnd(CreateWindowHandle(this)) {}
  ~RecordingWindow() override { DestroyWindowHandle(hwnd); }
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    received.push_back(MSG{hwnd, message, wParam, lParam});
    threads.push_back(GetCurrentThreadId());
    // A result derived from wParam shows that the handler's own answer came back: 21 gives 42.
    return LRESULT(wParam) * 2;
  }
  HWND hwnd;
  std::vector<MSG> received;
  std::vector<DWORD> threads;
};

class Messages : public testing::Test {
 protected:
  void SetUp() override { previous_ = SetMessageDispatcher(&queue); }
  // Runs before the fixture's members are destroyed, so the dispatcher never points to a queue
  // that is gone.
  void TearDown() override { SetMessageDispatcher(previous_); }
  MessageQueue queue;

 private:
  MessageDispatcher* previous_ = nullptr;
};

TEST_F(Messages, PostsFromWorkerThreadsArriveInOrderOnTheDispatchThread) {
  RecordingWindow window;
  constexpr int kThreads = 4, kEach = 200;
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t)
    workers.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i)
        ASSERT_TRUE(PostMessage(window.hwnd, WM_APP + 1, WPARAM(t), LPARAM(i)));
    });
  for (auto& w : workers) w.join();
  EXPECT_EQ(window.received.size(), 0u) << "nothing is delivered before the queue is pumped";
  // Pump returns how many messages it took, here 4 * 200 = 800.
  EXPECT_EQ(queue.Pump(), std::size_t(kThreads * kEach));

  std::map<WPARAM, LPARAM> lastOfThread;
  for (const MSG& m : window.received) {
    EXPECT_EQ(m.message, WM_APP + 1);
    const auto it = lastOfThread.find(m.wParam);
    // Order is promised within one posting thread only, so each lParam is compared with the last
    // one of the same wParam, and a thread's first message has nothing to be compared with.
    if (it != lastOfThread.end()) {
      EXPECT_EQ(m.lParam, it->second + 1) << "thread " << m.wParam;
    }
    lastOfThread[m.wParam] = m.lParam;
  }
  EXPECT_EQ(lastOfThread.size(), std::size_t(kThreads));
  for (DWORD tid : window.threads) EXPECT_EQ(tid, GetCurrentThreadId());
}

TEST_F(Messages, SendFromAWorkerRunsOnTheDispatchThreadAndReturnsTheResult) {
  RecordingWindow window;
  LRESULT result = 0;
  // The send does not return until the dispatch thread has run the handler, so this thread must
  // pump before it joins; joining first would wait forever.
  std::thread worker([&] { result = SendMessage(window.hwnd, WM_USER + 100, 21, 0); });
  while (window.received.empty()) queue.Pump(10);
  worker.join();
  EXPECT_EQ(result, 42);
  ASSERT_EQ(window.threads.size(), 1u);
  EXPECT_EQ(window.threads[0], GetCurrentThreadId());

  EXPECT_EQ(SendMessage(window.hwnd, WM_USER, 5, 0), 10) << "on the dispatch thread: direct";
  EXPECT_EQ(window.received.size(), 2u);
}

TEST_F(Messages, StaleAndUnknownHandlesAreRefused) {
  HWND stale;
  {
    RecordingWindow window;
    stale = window.hwnd;
    EXPECT_TRUE(IsWindow(stale));
    // Posted while the window lives and still queued when the block destroys it.
    EXPECT_TRUE(PostMessage(stale, WM_APP, 1, 0));
  }
  EXPECT_FALSE(IsWindow(stale));
  EXPECT_EQ(queue.Pump(), 1u) << "the queued message is taken and dropped";

  RecordingWindow next;
  EXPECT_NE(next.hwnd, stale) << "handles are not reused";
  // A handle already destroyed, a null one and a number that was not handed out must all fail
  // alike.
  for (HWND bad : {stale, HWND(nullptr), reinterpret_cast<HWND>(std::uintptr_t(12345))}) {
    SetLastError(0);
    EXPECT_FALSE(PostMessage(bad, WM_APP, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_EQ(SendMessage(bad, WM_APP, 1, 0), 0);
  }
  EXPECT_TRUE(next.received.empty());
}

TEST_F(Messages, HandlerThatPostsToItselfDoesNotStallAPump) {
  struct Repeater : MessageTarget {
    HWND hwnd = CreateWindowHandle(this);
    ~Repeater() override { DestroyWindowHandle(hwnd); }
    int count = 0;
    LRESULT HandleMessage(UINT, WPARAM, LPARAM) override {
      ++count;
      // Each delivery queues the next message. A pump that ran until the queue was empty would not
      // end, so it takes only what was there when it began: one message per call, two after both.
      PostMessage(hwnd, WM_APP, 0, 0);
      return 0;
    }
  } repeater;
  PostMessage(repeater.hwnd, WM_APP, 0, 0);
  EXPECT_EQ(queue.Pump(), 1u);
  EXPECT_EQ(queue.Pump(), 1u);
  EXPECT_EQ(repeater.count, 2);
}

TEST(MessagesWithoutDispatcher, PostFailsSendDeliversDirectly) {
  MessageDispatcher* previous = SetMessageDispatcher(nullptr);
  RecordingWindow window;
  SetLastError(0);
  EXPECT_FALSE(PostMessage(window.hwnd, WM_APP, 1, 0));
  EXPECT_EQ(GetLastError(), ERROR_NOT_READY);
  // With no dispatcher there is no thread to hand over to, so the handler runs in the caller and
  // returns 4 * 2 = 8.
  EXPECT_EQ(SendMessage(window.hwnd, WM_APP, 4, 0), 8);
  SetMessageDispatcher(previous);
}

TEST(RegisterWindowMessage, OneNumberPerNameWithoutRegardToCase) {
  const UINT taskbar = RegisterWindowMessage("TaskbarCreated");
  EXPECT_GE(taskbar, kFirstRegisteredMessage);
  EXPECT_LE(taskbar, kLastRegisteredMessage);
  EXPECT_EQ(RegisterWindowMessage("taskbarcreated"), taskbar);
  const UINT rating = RegisterWindowMessage("RATING_CHANGED");
  EXPECT_NE(rating, taskbar);
  EXPECT_EQ(RegisterWindowMessage("rating_changed"), rating);
  EXPECT_EQ(RegisterWindowMessage(""), 0u);

  // Threads racing to register the same new name all get one number.
  std::vector<UINT> numbers(8);
  std::vector<std::thread> threads;
  // Each thread writes its own element, so the vector needs no lock, and the numbers are read only
  // after all have joined.
  for (std::size_t i = 0; i < numbers.size(); ++i)
    threads.emplace_back([&, i] {
      numbers[i] = RegisterWindowMessage("Zav Pane Extension Plug-in Notification Message");
    });
  for (auto& t : threads) t.join();
  for (UINT n : numbers) EXPECT_EQ(n, numbers[0]);
  EXPECT_NE(numbers[0], rating);
}

}  // namespace
