#pragma once
// The maintenance wizard's engine: the worker thread that runs one operation, the events it
// and the catalog requests' callbacks send to the progress page, and the meeting of the worker
// with those callbacks. The worker starts an asynchronous catalog request, then blocks until
// the request's last callback (or its failure) releases it.
#include <atomic>
#include <functional>
#include <memory>
#include <semaphore>
#include <string>
#include <thread>

#include "catalog/client/protocols.h"
#include "maintenance/tools/maintenance_wizard_data.h"

namespace maintenance {

// The icons of a step row: 6055 pending, 6056 running, 6057 done, 6058 failed.
enum class StepState { kPending, kRunning, kDone, kFailed };
int StepIconId(StepState state);

struct ProgressEvent {
  enum Kind {
    kStep,        // row `row` takes `state`
    kStatusText,  // the status text becomes `text` (empty clears it)
    kAdvance,     // the bar moves forward to `position` (never back, never to 0)
    kShowBar,     // the bar shows at 0
    kShowStatus,
    kHideBar,
    kHideStatus,
    kTextAndPosition,  // the status text and, unless `position` is 0, the bar
    kOperationEnded,   // the operation ran: the sheet goes on to the finish page
    kStayWithBack,     // the operation did not run: Back and Cancel come back on this page
    kMessage,          // the page shows `text` in a warning box
  };
  Kind kind = kStep;
  int row = 0;
  StepState state = StepState::kPending;
  std::string text;
  int position = 0;

  static ProgressEvent Step(int row, StepState state) { return {kStep, row, state, {}, 0}; }
  static ProgressEvent Text(std::string text, int position = 0) {
    return {kTextAndPosition, 0, StepState::kPending, std::move(text), position};
  }
  static ProgressEvent Of(Kind kind) { return {kind, 0, StepState::kPending, {}, 0}; }
};

// Where the worker and the request threads send their events. Post is called from those
// threads: the progress page hands each event to its own thread, keeping their order.
class MaintenanceProgressTarget {
 public:
  virtual ~MaintenanceProgressTarget() = default;
  virtual void Post(ProgressEvent event) = 0;
};

// The meeting of a worker with the callbacks of the catalog request it waits for. One request
// runs at a time: Begin, send the request with this object as the callback's context, then
// Wait (or Refused when the request could not be sent, so no callback will come).
class RequestMeeting {
 public:
  explicit RequestMeeting(MaintenanceProgressTarget& target,
                          const MaintenanceWizardData* data = nullptr)
      : target_(target), data_(data) {}
  RequestMeeting(const RequestMeeting&) = delete;
  RequestMeeting& operator=(const RequestMeeting&) = delete;

  // Before the first request of an operation: the result is well and the phase text empty.
  void Reset();
  // Before each request.
  void Begin();
  // Blocks until a callback ended the request; the stored result.
  int Wait();
  // Takes the request's end when it came already; never blocks.
  bool TryWait() { return ended_.try_acquire(); }
  // The sending of the request answered `posted`; a refusal is stored as the result (no
  // callback runs) and returned, else Wait's result.
  int WaitFor(int posted);
  int Result() const { return result_.load(); }
  // The wizard is going away: the operation starts no further step. A request already sent
  // runs to its end, so the catalog is never left halfway through one.
  void RequestStop() { stop_.store(true); }
  bool StopRequested() const { return stop_.load(); }
  // The same, as the token a synchronous scan checks between its items.
  const std::atomic<bool>* StopToken() const { return &stop_; }

  // For the callbacks, on the request's thread. End releases the worker once per request.
  void Store(int code) { result_.store(code); }
  void End();
  MaintenanceProgressTarget& Target() { return target_; }
  // The row of the step labelled `stringId`; -1 when the page has no such row.
  int StepRow(unsigned stringId) const;
  // The last phase the optimise callbacks saw; only the request's thread touches it.
  std::string phaseText;

 private:
  MaintenanceProgressTarget& target_;
  const MaintenanceWizardData* data_;
  std::binary_semaphore ended_{0};
  std::atomic<int> result_{catalog::kClientOk};
  std::atomic<bool> released_{false};
  std::atomic<bool> stop_{false};
};

// The standard progress callback: while well the request's text and position go to the page,
// and the last call releases the worker; a failure is stored and releases it. `context` is
// the RequestMeeting.
std::int32_t PostProgressText(void* context, const catalog::AsyncQueryStatus* status, void* payload,
                              std::int32_t count, const char* text, std::int32_t done);

// The callback of an optimise that follows an import or a conversion: the text's first
// character names the phase ("1", "2", "3"), each a third of the bar; the text after its last
// comma is shown.
std::int32_t ThreePhaseProgressCallback(void* context, const catalog::AsyncQueryStatus* status,
                                        void* payload, std::int32_t count, const char* text,
                                        std::int32_t done);

// The callback of the optimise wizard's optimise request: each new phase of the text's first
// character ends the previous phase's row (6150 tables, 6151 memo fields, 6321 thumbnails)
// and starts the next; the text after the last comma is shown.
std::int32_t OptimizeStepCallback(void* context, const catalog::AsyncQueryStatus* status,
                                  void* payload, std::int32_t count, const char* text,
                                  std::int32_t done);

// Before each step of an operation: true (and the status cancelled, unless a step failed)
// when the wizard asked the operation to stop.
bool StepStopped(MaintenanceWizardData& data, const RequestMeeting& meeting);

// An operation as the worker runs it: 1 when it ran (the finish page follows), 0 when it did
// not start (the user stays on the progress page with Back).
using MaintenanceOperationRun =
    std::function<int(MaintenanceWizardData& data, RequestMeeting& meeting)>;

// The worker of the progress page: runs `run` on its own thread, then sends kOperationEnded or
// kStayWithBack. The page keeps the worker until the thread ended (Join, or the destructor).
class DBMaintenanceWorkerThread {
 public:
  DBMaintenanceWorkerThread(MaintenanceWizardData& data, MaintenanceProgressTarget& target,
                            MaintenanceOperationRun run);
  ~DBMaintenanceWorkerThread();
  DBMaintenanceWorkerThread(const DBMaintenanceWorkerThread&) = delete;
  DBMaintenanceWorkerThread& operator=(const DBMaintenanceWorkerThread&) = delete;

  void Start();
  // Asks the operation to start no further step; Join waits for the one under way.
  void RequestStop() { meeting_.RequestStop(); }
  void Join();
  bool Running() const { return running_.load(); }

 private:
  void Run();

  MaintenanceWizardData& data_;
  MaintenanceProgressTarget& target_;
  MaintenanceOperationRun run_;
  RequestMeeting meeting_;
  std::atomic<bool> running_{false};
  std::thread thread_;
};

}  // namespace maintenance
