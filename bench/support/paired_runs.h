#pragma once
// Variants of one job (the program's way and a peer's) timed in rounds, each round running
// every variant once in an order rotated from round to round: on a shared machine the page
// cache, the disk's writeback and the other programs' load drift over a run by more than the
// variants differ, and the rounds spread that drift over all of them. Each run is timed by the
// wall clock and by CPU time (the kernel's work for it included: the program's whole process,
// or the peer's child process); the report gives, per pair, the ratio of the means, the
// median and range of the per-round ratios, and the ratio of each side's fastest run (the run
// least disturbed by the rest of the machine).
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/process_cpu.h"

extern char** environ;

namespace bench {

struct Timing {
  double seconds = -1, cpu = 0;  // seconds < 0: the run failed
  double user = 0;               // the part of `cpu` spent outside the kernel
};

// CPU time of the whole process (every thread, the kernel's work for it included).
inline double ProcessCpuSeconds() {
  return SelfCpuSeconds();
}

// Times `run` (false: it failed) in this process, with the children it waits for.
inline Timing TimeInProcess(const std::function<bool()>& run) {
  const auto users = [] { return UserSeconds(RUSAGE_SELF) + UserSeconds(RUSAGE_CHILDREN); };
  const double cpu = WholeCpuSeconds(), user = users();
  const auto start = std::chrono::steady_clock::now();
  const bool ok = run();
  Timing t{std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
           WholeCpuSeconds() - cpu, users() - user};
  if (!ok) t.seconds = -1;
  return t;
}

// Times a program run as a child without a shell: `argv[0]` is its full path.
inline Timing TimeChild(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const double cpu = ChildrenCpuSeconds(), user = UserSeconds(RUSAGE_CHILDREN);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  int status = -1;
  if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) == 0)
    waitpid(pid, &status, 0);
  Timing t{std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
           ChildrenCpuSeconds() - cpu, UserSeconds(RUSAGE_CHILDREN) - user};
  if (status != 0) t.seconds = -1;
  return t;
}

class PairedRuns {
 public:
  struct Variant {
    std::string name;
    std::function<void()> prepare;  // untimed, right before each run
    std::function<Timing()> run;
  };

  explicit PairedRuns(std::vector<Variant> variants) : variants_(std::move(variants)) {}

  // One round: every variant once, the order rotated by the round's number. False when a
  // run failed (its name is printed).
  bool Round() {
    const std::size_t n = variants_.size();
    for (std::size_t k = 0; k < n; ++k) {
      const Variant& v = variants_[(k + rounds_) % n];
      if (v.prepare) v.prepare();
      const Timing t = v.run();
      if (t.seconds < 0) {
        std::fprintf(stderr, "%s failed\n", v.name.c_str());
        return false;
      }
      timings_[v.name].push_back(t);
    }
    ++rounds_;
    return true;
  }

  const std::vector<Timing>& Of(const std::string& name) { return timings_[name]; }
  int Rounds() const { return rounds_; }

  // "<what>: wall <ratio of means>x (median <m>x, <lo>-<hi>), CPU ... (goal <goal>)".
  void Report(const std::string& what, const std::string& name, const std::string& peer,
              const char* goal) {
    const auto& a = timings_[name];
    const auto& b = timings_[peer];
    if (a.empty() || a.size() != b.size()) return;
    std::printf("%s over %d rounds: %s %.0f ms, %s %.0f ms\n", what.c_str(), rounds_, name.c_str(),
                Mean(a, &Timing::seconds) * 1e3, peer.c_str(), Mean(b, &Timing::seconds) * 1e3);
    for (const auto& [label, field] :
         {std::pair{"wall", &Timing::seconds}, std::pair{"CPU ", &Timing::cpu}}) {
      std::vector<double> ratios;
      for (std::size_t i = 0; i < a.size(); ++i)
        if (b[i].*field > 0) ratios.push_back(a[i].*field / (b[i].*field));
      if (ratios.empty()) continue;
      std::sort(ratios.begin(), ratios.end());
      const std::size_t m = ratios.size();
      const double median = m % 2 ? ratios[m / 2] : (ratios[m / 2 - 1] + ratios[m / 2]) / 2;
      std::printf("  %s %.3fx (median of rounds %.3fx, %.3f-%.3f; fastest runs %.3fx)%s%s\n", label,
                  Mean(a, field) / Mean(b, field), median, ratios.front(), ratios.back(),
                  Least(a, field) / Least(b, field), goal ? ", goal " : "", goal ? goal : "");
    }
    // The kernel's copying is most of either side's CPU and drifts with the machine; the time
    // outside it shows what one side does beyond the other.
    std::printf("  CPU outside the kernel: %.1f ms against %.1f ms\n", Mean(a, &Timing::user) * 1e3,
                Mean(b, &Timing::user) * 1e3);
  }

 private:
  static double Mean(const std::vector<Timing>& runs, double Timing::*field) {
    double sum = 0;
    for (const Timing& t : runs) sum += t.*field;
    return runs.empty() ? 0 : sum / double(runs.size());
  }

  static double Least(const std::vector<Timing>& runs, double Timing::*field) {
    double least = 0;
    for (const Timing& t : runs)
      if (least == 0 || t.*field < least) least = t.*field;
    return least;
  }

  std::vector<Variant> variants_;
  std::map<std::string, std::vector<Timing>> timings_;
  int rounds_ = 0;
};

}  // namespace bench
