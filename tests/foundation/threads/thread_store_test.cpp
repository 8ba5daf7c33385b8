/*
 * Exercises the quit protocol between a thread store and the threads whose tokens it holds. A
 * token is reference counted and shared between the store and its thread: QuitAll raises the quit
 * flag in the tokens and drops the store's references, while Unregister takes a token out of the
 * store from the thread's side. The last test runs the whole path with a real worker and ends it
 * through the store's destructor.
 */
#include "foundation/threads/thread_store.h"

#include <gtest/gtest.h>

#include <atomic>

#include "thread_test_support.h"

namespace foundation {
namespace {

using test::ThreadLibTest;
using Token = CThreadStore::Token;

TEST_F(ThreadLibTest, QuitAllOnEmptyStoreReturnsAtOnce) {
  CThreadStore store;
  store.QuitAll(true);
  EXPECT_EQ(store.GetCount(), 0);
}

TEST_F(ThreadLibTest, QuitAllSetsEveryFlagAndEmptiesStore) {
  CThreadStore store;
  Token a(new CThreadStore::CQuitThread), b(new CThreadStore::CQuitThread);
  store.Add(a, 111);
  store.Add(b, 222);
  EXPECT_EQ(store.GetCount(), 2);
  store.Remove(333);  // no token of that thread
  EXPECT_EQ(store.GetCount(), 2);
  store.QuitAll(false);
  EXPECT_EQ(store.GetCount(), 0);
  EXPECT_TRUE(a->IsQuitRequested());
  EXPECT_TRUE(b->IsQuitRequested());
  EXPECT_EQ(a.UseCount(), 1);  // the store's reference is gone
  a->Unregister();             // the store was cleared: nothing to touch
  EXPECT_EQ(a->GetThreadId(), 0u);
}

// The token outlives its store here: once unregistered it must not reach back into it.
TEST_F(ThreadLibTest, UnregisteredTokenOutlivesItsStore) {
  Token t(new CThreadStore::CQuitThread);
  {
    CThreadStore store;
    store.Add(t, 7);
    t->Unregister();
    EXPECT_EQ(store.GetCount(), 0);
    EXPECT_EQ(t.UseCount(), 1);
  }
  t->SetQuit(1);
  EXPECT_TRUE(t->IsQuitRequested());
  t->SetQuit(0);
  EXPECT_FALSE(t->IsQuitRequested());
}

struct WorkerParams {
  Token token;
  std::atomic<int> units{0};
};

int PollingWorker(void* p) {
  auto* params = static_cast<WorkerParams*>(p);
  while (!params->token->IsQuitRequested()) {
    ++params->units;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  params->token->Unregister();
  return 0;
}

TEST_F(ThreadLibTest, OwnerWaitsForWorkerToSeeQuitAndUnregister) {
  // Declared outside the store's block because the worker reads it through a raw pointer until it
  // exits, and the checks after the block still need the token.
  WorkerParams params;
  params.token.Reset(new CThreadStore::CQuitThread);
  DWORD id = 0;
  {
    CThreadStore store;
    store.QuitAll(false);
    id = ThreadLib::CreateThread(&PollingWorker, &params, 1);
    ThreadLib::SetPriority(id, 1);
    // Added before ResumeThread, so the store already holds the token when the worker starts
    // polling it.
    store.Add(params.token, id);
    ThreadLib::ResumeThread(id);
    ASSERT_TRUE(test::Eventually([&] { return params.units > 0; }));
  }  // the store's destructor quits and waits
  EXPECT_EQ(params.token->GetThreadId(), 0u);
  EXPECT_TRUE(params.token->IsQuitRequested());
  ThreadLib::WaitForThreadExit(id, -1);
}

}  // namespace
}  // namespace foundation
