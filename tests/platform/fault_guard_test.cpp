/*
 * Raises real processor faults inside CallGuarded and checks that they come back as a result with
 * the signal and address, while normal returns and C++ exceptions keep results of their own. The
 * small fault functions take their operands from volatile globals, and one of them needs
 * MapEmptyFile to run first. Later tests put the guard around plug-in code, inside another guard
 * and on several threads, and the last one faults with no guard at all.
 */
#include "platform/fault_guard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "child_process.h"
#include "platform/dynamic_library.h"
#include "test_env.h"

namespace {

using namespace platform;

// Sanitizer checks would report the bad access before the processor faults, and inlining into a
// checked caller would bring those checks back.
#define UNCHECKED __attribute__((no_sanitize("address", "undefined"), noinline))

// Volatile makes the compiler load the pointer at run time. If it could see the null, it could
// treat the read as undefined behaviour and drop it.
int* volatile g_null = nullptr;
volatile int g_zero = 0;
volatile int g_sink = 0;

UNCHECKED void ReadNull() {
  g_sink = *g_null;
}
UNCHECKED void DivideByZero() {
  g_sink = 100 / g_zero;
}
UNCHECKED void IllegalInstruction() {
  __builtin_trap();
}

// Recursion with no end the compiler can see: the limit is never reached.
volatile int g_limit = 1 << 30;
// The volatile pad takes at least 512 bytes of stack per call, and adding pad[0] after the inner
// call returns keeps the recursion from becoming a loop, which would never exhaust the stack.
UNCHECKED int Recurse(int depth) {
  volatile char pad[512];
  pad[0] = char(depth);
  if (depth > g_limit) return 0;
  return Recurse(depth + 1) + pad[0];
}
void OverflowStack() {
  g_sink = Recurse(0);
}

// Reading a mapped page that lies beyond the end of its file raises SIGBUS. The mapping is
// made before the guarded call: a fault skips the destructors of the faulting frame.
volatile char* g_pastEnd = nullptr;
UNCHECKED void ReadPastMappedFile() {
  g_sink = *g_pastEnd;
}

// The new file has length 0, so even the first byte of the mapped page is past its end. The
// mapping outlives the closed descriptor and stays in place for the later read.
void MapEmptyFile() {
  const auto path = picora::test::MakeTempDir("bus") / "empty";
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0600);
  void* map = ::mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0);
  ::close(fd);
  ASSERT_NE(map, MAP_FAILED);
  g_pastEnd = static_cast<volatile char*>(map);
}

TEST(FaultGuard, TurnsProcessorFaultsIntoAResult) {
  MapEmptyFile();
  struct Case {
    const char* what;
    void (*fault)();
    int signal;
  };
  const Case cases[] = {
      {"null pointer", &ReadNull, SIGSEGV},
      {"division by zero", &DivideByZero, SIGFPE},
      {"illegal instruction", &IllegalInstruction, SIGILL},
      {"past a mapped file", &ReadPastMappedFile, SIGBUS},
      {"stack overflow", &OverflowStack, SIGSEGV},
  };
  for (const Case& c : cases) {
    FaultInfo info;
    // The fault is expected as the return value, and info is read only afterwards. With one shared
    // list, a guard that fails to recover from one fault also shows up in the cases after it.
    EXPECT_EQ(CallGuarded([&] { c.fault(); }, &info), GuardResult::kFault) << c.what;
    EXPECT_EQ(info.signal, c.signal) << c.what;
  }
  FaultInfo info;
  ASSERT_EQ(CallGuarded([] { ReadNull(); }, &info), GuardResult::kFault);
  EXPECT_EQ(info.address, nullptr) << "the null read is reported at address 0";
}

TEST(FaultGuard, PassesResultsAndExceptions) {
  int result = 0;
  EXPECT_EQ(CallGuarded([&] { result = 42; }), GuardResult::kOk);
  EXPECT_EQ(result, 42);
  EXPECT_EQ(CallGuarded([] { throw std::runtime_error("decoder gave up"); }),
            GuardResult::kException);
}

TEST(FaultGuard, CatchesAFaultInsideALoadedPlugIn) {
  HMODULE module = LoadLibrary(
      (picora::test::ExecutableDir() / "test_modules/platform_test_module.apl").string());
  ASSERT_TRUE(module) << GetLoadErrorText();
  auto crash = GetProcAddressAs<int (*)(int*)>(module, "TMP_Crash");
  ASSERT_TRUE(crash);
  int value = 7;
  int got = 0;
  EXPECT_EQ(CallGuarded([&] { got = crash(&value); }), GuardResult::kOk);
  EXPECT_EQ(got, 7);
  FaultInfo info;
  EXPECT_EQ(CallGuarded([&] { got = crash(nullptr); }, &info), GuardResult::kFault);
  EXPECT_EQ(info.signal, SIGSEGV);
  EXPECT_TRUE(FreeLibrary(module));
}

TEST(FaultGuard, NestedGuardsAndRepeatedFaults) {
  bool outerContinued = false;
  GuardResult inner = GuardResult::kOk;
  // The inner guard must take the fault and hand control back to the outer lambda at the next
  // statement. If the fault unwound to the outer guard instead, outerContinued would stay false
  // and outer would be kFault.
  const GuardResult outer = CallGuarded([&] {
    inner = CallGuarded([] { ReadNull(); });
    outerContinued = true;
  });
  EXPECT_EQ(inner, GuardResult::kFault);
  EXPECT_TRUE(outerContinued);
  EXPECT_EQ(outer, GuardResult::kOk);
  // The guard stays usable after many faults (the signal mask is restored each time).
  for (int i = 0; i < 100; ++i)
    ASSERT_EQ(CallGuarded([] { ReadNull(); }), GuardResult::kFault) << i;
}

TEST(FaultGuard, EachThreadHasItsOwnGuard) {
  std::vector<std::thread> threads;
  std::vector<int> faults(4, 0);
  for (std::size_t t = 0; t < faults.size(); ++t)
    threads.emplace_back([&, t] {
      // Even rounds overflow the stack and odd ones read null, 25 of each per thread. A handler
      // cannot run on an exhausted stack, and alternate signal stacks belong to one thread, so a
      // setup made for the main thread alone would fail here. Each thread counts in its own
      // element, read after the joins.
      for (int i = 0; i < 50; ++i)
        if (CallGuarded([&] { i % 2 ? ReadNull() : OverflowStack(); }) == GuardResult::kFault)
          ++faults[t];
    });
  for (auto& t : threads) t.join();
  for (int f : faults) EXPECT_EQ(f, 50);
}

TEST(FaultGuard, FaultOutsideAGuardStillEndsTheProcess) {
  CallGuarded([] {});  // the handlers are installed
  platform_test::ChildProcess child([](platform_test::Channel&) {
    // The child reaches its return value of 0 only if the read does not end it, so any other exit
    // code shows that the fault was not swallowed.
    ReadNull();
    return 0;
  });
  // Killed by the signal; under a sanitizer, its report ends the process instead.
  const int code = child.Wait();
  EXPECT_NE(code, 0);
}

}  // namespace
