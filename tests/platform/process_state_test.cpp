// The shared objects of an owner: one of each kind per owner, the installed owner's answered,
// the previous owner back when an owner goes, and the objects going last made first.
#include "platform/process_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_gone;

struct Counter {
  int value = 0;
  ~Counter() { g_gone.push_back("counter"); }
};

// Made after the counter it asks for while it is made, so it must go first.
struct UsesCounter {
  UsesCounter() : counter(platform::ProcessState::Current().Get<Counter>()) { ++counter.value; }
  ~UsesCounter() { g_gone.push_back("user of " + std::to_string(counter.value)); }
  Counter& counter;
};

TEST(ProcessState, EachOwnerHasItsOwnObjectsAndTheyGoInReverse) {
  platform::ProcessState& own = platform::ProcessState::Current();
  Counter& outside = own.Get<Counter>();
  EXPECT_EQ(&own.Get<Counter>(), &outside);
  g_gone.clear();
  {
    platform::OwnedProcessState first;
    EXPECT_EQ(&platform::ProcessState::Current(), &first.State());
    EXPECT_NE(&platform::ProcessState::Current().Get<Counter>(), &outside);
    {
      platform::OwnedProcessState second;
      UsesCounter& user = platform::ProcessState::Current().Get<UsesCounter>();
      EXPECT_EQ(&user.counter, &second.State().Get<Counter>());
      EXPECT_EQ(user.counter.value, 1);
    }
    EXPECT_EQ(g_gone, (std::vector<std::string>{"user of 1", "counter"}));
    EXPECT_EQ(&platform::ProcessState::Current(), &first.State());
    EXPECT_EQ(first.State().Get<Counter>().value, 0);
  }
  EXPECT_EQ(g_gone.size(), 3u);
  EXPECT_EQ(&platform::ProcessState::Current(), &own);
  EXPECT_EQ(&own.Get<Counter>(), &outside);
}

// A part registered for one owner serves that owner only: the next owner finds the slot
// empty, and the owner before it gets its own part back.
TEST(ProcessState, SlotsAreFilledPerOwner) {
  struct Contract {
    virtual ~Contract() = default;
  };
  Contract outerPart, innerPart;
  platform::OwnedProcessState outer;
  outer.State().Slot<Contract>() = &outerPart;
  {
    platform::OwnedProcessState inner;
    EXPECT_EQ(platform::ProcessState::Current().Slot<Contract>(), nullptr);
    platform::ProcessState::Current().Slot<Contract>() = &innerPart;
    EXPECT_EQ(inner.State().Slot<Contract>(), &innerPart);
  }
  EXPECT_EQ(platform::ProcessState::Current().Slot<Contract>(), &outerPart);
  {
    platform::OwnedProcessState next;
    EXPECT_EQ(platform::ProcessState::Current().Slot<Contract>(), nullptr);
  }
}

}  // namespace
