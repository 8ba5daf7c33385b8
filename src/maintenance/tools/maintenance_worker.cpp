// The maintenance wizard's worker and the request callbacks that report to its progress page.
#include "maintenance/tools/maintenance_worker.h"

#include <cstring>

namespace maintenance {

// Runs an operation's routine on a thread of its own and turns the answers of asynchronous
// requests into events for the progress page. The routine and the callbacks meet in a
// RequestMeeting, which is passed to the callbacks as their context: they post texts and steps to
// the page, store a failure code and call End, which releases the routine from Wait. Begin belongs
// before each request and Reset before each run. When the routine returns, Run posts one last
// event that tells the page whether to move on or to offer Back.
int StepIconId(StepState state) {
  switch (state) {
    case StepState::kPending:
      return 6055;
    case StepState::kRunning:
      return 6056;
    case StepState::kDone:
      return 6057;
    case StepState::kFailed:
      return 6058;
  }
  return 6055;
}

// ---------------------------------------------------------------- the meeting

int RequestMeeting::StepRow(unsigned stringId) const {
  // -1 stands for a step without a row on the page, and PostStep then posts nothing.
  if (!data_) return -1;
  const auto row = data_->stepRows.find(stringId);
  return row == data_->stepRows.end() ? -1 : row->second;
}

// Begin does not clear the result, so a stored failure code is also returned by later waits until
// this is called.
void RequestMeeting::Reset() {
  result_.store(catalog::kClientOk);
  phaseText.clear();
}

// Call it before the request is posted. Called later, it could take away the release of a request
// that has already ended, and Wait would block for good.
void RequestMeeting::Begin() {
  // A release left from a request that ended before its wait is taken away, so the next
  // wait is for the next request.
  (void)ended_.try_acquire();
  released_.store(false);
}

int RequestMeeting::Wait() {
  ended_.acquire();
  return result_.load();
}

int RequestMeeting::WaitFor(int posted) {
  // Any code but kClientOk counts as a request that was not posted, so nothing is waited for. A 0
  // is stored as kClientNoHandle, which gives the caller an error code.
  if (posted != catalog::kClientOk) {
    result_.store(posted != 0 ? posted : catalog::kClientNoHandle);
    return result_.load();
  }
  return Wait();
}

void RequestMeeting::End() {
  // A binary semaphore must not be released twice: a request that reports a failure and
  // then its last call would otherwise pass the semaphore's maximum.
  if (!released_.exchange(true)) ended_.release();
}

// ---------------------------------------------------------------- the callbacks

std::int32_t PostProgressText(void* context, const catalog::AsyncQueryStatus* status,
                              void* /*payload*/, std::int32_t /*count*/, const char* text,
                              std::int32_t done) {
  auto& meeting = *static_cast<RequestMeeting*>(context);
  if (status->code == catalog::kClientOk) {
    // A null text becomes an empty one, since a std::string must not be built from null.
    meeting.Target().Post(ProgressEvent::Text(text ? text : "", status->progress));
    if (done) meeting.End();
  } else {
    // The code is stored before End, because the waiting thread reads it as soon as it is
    // released. A failure ends the wait even when `done` is not set.
    meeting.Store(status->code);
    meeting.End();
  }
  return 0;
}

std::int32_t ThreePhaseProgressCallback(void* context, const catalog::AsyncQueryStatus* status,
                                        void* /*payload*/, std::int32_t /*count*/, const char* text,
                                        std::int32_t done) {
  auto& meeting = *static_cast<RequestMeeting*>(context);
  if (status->code != catalog::kClientOk) {
    meeting.Store(status->code);
    meeting.End();
    return 0;
  }
  const std::string line = text ? text : "";
  // Each phase fills about a third of the bar. At progress 50 the third is 16, so phases 1, 2 and
  // 3 give 16, 49 and 83; phase 3 at 100 gives 33 + 67 = 100.
  const int third = status->progress / 3;
  int position = 0;
  if (!line.empty()) {
    switch (line[0]) {
      case '1':
        position = third;
        break;
      case '2':
        position = third + 33;
        break;
      case '3':
        position = third + 67;
        break;
      default:
        break;  // 0 leaves the bar where it is
    }
  }
  // Only what follows the last comma is shown: "2,abc" gives "abc". A line without a comma is
  // shown whole.
  const std::size_t comma = line.rfind(',');
  meeting.Target().Post(
      ProgressEvent::Text(comma == std::string::npos ? line : line.substr(comma + 1), position));
  if (done) meeting.End();
  return 0;
}

namespace {

constexpr unsigned kStepTables = 6150, kStepMemoFields = 6151, kStepThumbnails = 6321;

void PostStep(RequestMeeting& meeting, unsigned stringId, StepState state) {
  const int row = meeting.StepRow(stringId);
  if (row >= 0) meeting.Target().Post(ProgressEvent::Step(row, state));
}

}  // namespace

std::int32_t OptimizeStepCallback(void* context, const catalog::AsyncQueryStatus* status,
                                  void* /*payload*/, std::int32_t /*count*/, const char* text,
                                  std::int32_t done) {
  auto& meeting = *static_cast<RequestMeeting*>(context);
  MaintenanceProgressTarget& page = meeting.Target();
  const bool well = status->code == catalog::kClientOk;
  const StepState ended = well ? StepState::kDone : StepState::kFailed;
  const std::string line = text ? text : "";
  const std::string phase = line.substr(0, 1);
  // Steps change only when the phase does. On "1", "1", "2" the first call starts the tables step,
  // the second only updates the text, and the third ends the tables step and starts the next one.
  if (phase != meeting.phaseText) {
    if (phase == "1") {
      page.Post(ProgressEvent::Of(ProgressEvent::kShowStatus));
      PostStep(meeting, kStepTables, StepState::kRunning);
    } else if (phase == "2") {
      PostStep(meeting, kStepTables, ended);
      PostStep(meeting, kStepMemoFields, StepState::kRunning);
    } else if (phase == "3") {
      PostStep(meeting, kStepMemoFields, ended);
      PostStep(meeting, kStepThumbnails, StepState::kRunning);
    } else {
      // Any other first character, or an empty text after a phase, closes the last step.
      page.Post(ProgressEvent::Of(ProgressEvent::kHideStatus));
      PostStep(meeting, kStepThumbnails, ended);
      page.Post(ProgressEvent::Of(ProgressEvent::kHideBar));
    }
    if (phase == "1" || phase == "2" || phase == "3")
      page.Post(ProgressEvent::Of(ProgressEvent::kShowBar));
    // Without this each further call in the phase would set the bar back to 0.
    meeting.phaseText = phase;
  }
  if (well) {
    const std::size_t comma = line.rfind(',');
    page.Post(ProgressEvent::Text(comma == std::string::npos ? line : line.substr(comma + 1),
                                  status->progress));
  } else {
    meeting.Store(status->code);
  }
  if (done || !well) meeting.End();
  return 0;
}

// ---------------------------------------------------------------- the worker

bool StepStopped(MaintenanceWizardData& data, const RequestMeeting& meeting) {
  if (!meeting.StopRequested()) return false;
  // Only a status that is still success becomes cancelled, so a failure recorded earlier is kept.
  if (data.status == kMaintenanceSucceeded) data.status = kMaintenanceCancelled;
  return true;
}

DBMaintenanceWorkerThread::DBMaintenanceWorkerThread(MaintenanceWizardData& data,
                                                     MaintenanceProgressTarget& target,
                                                     MaintenanceOperationRun run)
    : data_(data), target_(target), run_(std::move(run)), meeting_(target, &data) {}

// Destroying a std::thread that is still joinable would terminate the program.
DBMaintenanceWorkerThread::~DBMaintenanceWorkerThread() {
  Join();
}

void DBMaintenanceWorkerThread::Start() {
  // A thread that has finished stays joinable, so another start takes effect only after Join.
  if (thread_.joinable()) return;
  // Set before the thread exists; set afterwards, it could overwrite the false that a quick
  // routine stores at its end.
  running_.store(true);
  thread_ = std::thread([this] { Run(); });
}

void DBMaintenanceWorkerThread::Join() {
  if (thread_.joinable()) thread_.join();
}

void DBMaintenanceWorkerThread::Run() {
  meeting_.Reset();
  // A nonzero return means the operation ran, whatever its status; 0 means it did not start. An
  // empty routine counts as having run.
  const int ran = run_ ? run_(data_, meeting_) : 1;
  // Cleared before the last event, so the page no longer refuses Cancel when it handles that
  // event.
  running_.store(false);
  target_.Post(
      ProgressEvent::Of(ran ? ProgressEvent::kOperationEnded : ProgressEvent::kStayWithBack));
}

}  // namespace maintenance
