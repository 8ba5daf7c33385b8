// Handles of one program on the same table, each with its own context, as the catalog's
// connections on several threads have them: one appends and rewrites keys while others seek
// what is already there. Every seek finds its record and nothing reaches the error hook;
// a reader that met the index half written would answer "index file is damaged" or miss a
// record that is there.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "test_env.h"
#include "xbase/table.h"

using namespace xbase;

namespace {

constexpr int kRecords = 3000;

std::string Name(int n) {
  return "name" + std::to_string(n);
}

// What the handles met: counts, and the first error text for the failure message.
struct Trouble {
  std::atomic<int> writeFailures{0}, errors{0}, misses{0}, seeks{0};
  std::mutex lock;
  std::string firstError;
  void Watch(Context& ctx) {
    // What is tested is what the handles see, not how long they wait: on a loaded machine a
    // turn at the index may take longer than the default fifth of a second, and a refused
    // lock would count as a miss.
    ctx.settings.lockAttempts = 100;
    ctx.SetErrorHook(
        [this](Context&, int, int, std::string_view path, std::string_view why, std::string_view) {
          ++errors;
          std::lock_guard guard(lock);
          if (firstError.empty()) firstError = std::string(path) + ": " + std::string(why);
        });
  }
};

TEST(XbaseSharedIndex, ReadersNeverMeetAWriteInProgress) {
  const std::string path = (picora::test::MakeTempDir("xbshared") / "shared").string();
  {
    Context ctx;
    Table* t =
        ctx.Create(path, {{"N", kTypeInteger, 4}, {"NAME", kTypeText, 40}},
                   {{"N_TAG", "N", "", false, false}, {"NAME_TAG", "NAME", "", false, false}});
    ASSERT_NE(t, nullptr);
    t->AppendStart();
    t->GetField("N")->AssignInt(0);
    t->GetField("NAME")->AssignString(Name(0));
    ASSERT_EQ(t->Append(), 0);
  }

  std::atomic<int> stored{1};  // records 0 .. stored-1 are in the table
  std::atomic<bool> writing{true};
  Trouble trouble;

  std::thread writer([&] {
    Context ctx;
    trouble.Watch(ctx);
    Table* t = ctx.Open(path);
    for (int n = 1; t && n < kRecords; ++n) {
      t->AppendStart();
      t->GetField("N")->AssignInt(n);
      t->GetField("NAME")->AssignString(Name(n));
      if (t->Append() != 0) break;
      stored = n + 1;
      // A changed key of an older record moves its entry to another page and back.
      if (n % 7 == 0 && t->Go(n / 2 + 1) == 0) {
        for (const std::string& name : {Name(n / 2) + "x", Name(n / 2)}) {
          t->GetField("NAME")->AssignString(name);
          if (t->Write() != 0) ++trouble.writeFailures;
        }
      }
    }
    if (stored != kRecords) ++trouble.writeFailures;
    writing = false;
  });

  std::vector<std::thread> readers;
  for (int r = 0; r < 3; ++r) {
    readers.emplace_back([&, r] {
      Context ctx;
      trouble.Watch(ctx);
      Table* t = ctx.Open(path);
      if (!t || t->SelectTag("N_TAG") != 0) {
        ++trouble.errors;
        return;
      }
      unsigned step = 7919u * unsigned(r + 1);
      while (writing) {
        const int n = int(step % unsigned(stored.load()));
        step = step * 1103515245u + 12345u;
        ++trouble.seeks;
        if (t->Seek(double(n)) != 0 || t->GetField("N")->AsInt() != n) ++trouble.misses;
      }
    });
  }
  writer.join();
  for (std::thread& reader : readers) reader.join();

  EXPECT_EQ(trouble.writeFailures, 0);
  EXPECT_EQ(trouble.errors, 0) << trouble.firstError;
  EXPECT_EQ(trouble.misses, 0) << "of " << trouble.seeks << " seeks";
  EXPECT_GT(trouble.seeks, 0);
}

}  // namespace
