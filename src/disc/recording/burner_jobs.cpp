/*
 * Runs an erase or a recording on a worker thread and reports to a window by posted messages. In
 * both classes Start packs what the thread needs into a heap Job, counts it in running_ and hands
 * it to StartThread; from then on the thread owns and frees it. running_ goes down before the last
 * message is posted and the thread itself ends a little later, so the waiting code looks at
 * running_ and thread_ both. The recording thread turns the table of contents into libburn objects
 * and the library's progress into percentages and remaining times.
 */
#include "disc/recording/burner_jobs.h"

#include <memory>
#include <vector>

#include "disc/recording/burner_codes.h"
#include "disc/recording/drive_handle.h"
#include "disc/recording/track_source.h"
#include "foundation/threads/thread_lib.h"

namespace disc {

int PercentDone(DWORD position, DWORD total) {
  if (total == 0) return 0;
  const std::uint64_t percent = std::uint64_t(position) * 100 / total;
  return percent > 100 ? 100 : int(percent);
}

// With 45000 sectors left at factor 10, 90000 kB at 1500 kB a second take 60 seconds, so the
// result is 60000. A position past the total counts as nothing left instead of wrapping round.
LPARAM RemainingMs(DWORD total, DWORD position, unsigned speedFactor) {
  if (speedFactor == 0) return kNoEstimate;
  const std::uint64_t left = total > position ? total - position : 0;
  // Sectors as kilobytes (two each), at 150 kB a second per speed factor, in whole seconds.
  return LPARAM((left * 2) / (std::uint64_t(speedFactor) * 150) * 1000);
}

namespace {

using Token = foundation::CThreadStore::Token;

// Registers a job's thread, created suspended, and lets it go; 0 when none could be made.
DWORD StartThread(foundation::ThreadFunction function, void* argument, const Token& token,
                  foundation::CThreadStore& store, const char* name) {
  store.QuitAll(false);  // whatever an earlier job left is told to go
  const DWORD id = foundation::ThreadLib::CreateThread(function, argument, 1);
  if (id == 0) return 0;
  foundation::ThreadLib::SetThreadName(id, name);
  // Added while the thread is still suspended, so a later QuitAll reaches it from its first step,
  // and after the QuitAll above, which would otherwise stop the new job too.
  store.Add(token, id);
  foundation::ThreadLib::ResumeThread(id);
  return id;
}

}  // namespace

// ---- erase

struct CBurnerErase::Job {
  CBurnerErase* owner = nullptr;
  Token token;
  HWND window = nullptr;
  UINT message = 0;
  DriveHandle* writer = nullptr;
  bool quick = true;
};

CBurnerErase::~CBurnerErase() {
  QuitAndWait();
}

void CBurnerErase::QuitAndWait() {
  store_.QuitAll(false);
  running_.WaitUntilZero();
  if (thread_) foundation::ThreadLib::WaitForThreadExit(thread_, -1);
  thread_ = 0;
}

bool CBurnerErase::Start(HWND window, UINT message, DriveHandle* writer, bool quick) {
  if (running_.Get() != 0 || writer == nullptr) return false;
  if (thread_) foundation::ThreadLib::WaitForThreadExit(thread_, -1);  // the last one's end
  thread_ = 0;
  auto job = std::make_unique<Job>();
  job->owner = this;
  job->token = Token(new foundation::CThreadStore::CQuitThread);
  job->window = window;
  job->message = message;
  job->writer = writer;
  job->quick = quick;
  // Counted before the thread can run, since the thread counts it down again and may be done
  // before StartThread returns.
  running_.Increment();
  const Token token = job->token;
  const DWORD id = StartThread(&CBurnerErase::Thread, job.get(), token, store_, "BurnEraseThread");
  if (id == 0) {
    running_.Decrement();
    return false;
  }
  job.release();  // the thread owns it now
  thread_ = id;
  return true;
}

int CBurnerErase::Thread(void* argument) {
  if (!argument) return 1;
  std::unique_ptr<Job> job(static_cast<Job*>(argument));
  const int result = job->writer->EraseAndWait(job->quick) ? 1 : 0;
  job->owner->running_.Decrement();  // the owner may go from here on
  // Posted after the count went down, so a window that answers the message with a new Start is not
  // refused; that Start joins this thread first.
  platform::PostMessage(job->window, job->message, WPARAM(result), 0);
  job->token->Unregister();
  return 0;
}

// ---- record

struct CBurnerRecord::Job {
  CBurnerRecord* owner = nullptr;
  Token token;
  RecordJob record;
};

CBurnerRecord::~CBurnerRecord() {
  QuitAndWait();
}

void CBurnerRecord::QuitAndWait() {
  store_.QuitAll(false);
  running_.WaitUntilZero();
  if (thread_) foundation::ThreadLib::WaitForThreadExit(thread_, -1);
  thread_ = 0;
}

bool CBurnerRecord::Start(const RecordJob& record) {
  if (running_.Get() != 0 || record.target == nullptr || record.abort == nullptr) return false;
  if (thread_) foundation::ThreadLib::WaitForThreadExit(thread_, -1);
  thread_ = 0;
  auto job = std::make_unique<Job>();
  job->owner = this;
  job->token = Token(new foundation::CThreadStore::CQuitThread);
  job->record = record;
  running_.Increment();
  const Token token = job->token;
  const DWORD id =
      StartThread(&CBurnerRecord::Thread, job.get(), token, store_, "BurnRecordThread");
  if (id == 0) {
    running_.Decrement();
    return false;
  }
  // The thread may have ended and freed the job by now; release() only forgets the pointer and
  // does not touch the job.
  job.release();
  thread_ = id;
  return true;
}

namespace {

// The tracks of one recording as libburn takes them, freed when it goes.
struct BurnDisc {
  burn_disc* disc = nullptr;
  std::vector<burn_session*> sessions;
  std::vector<burn_track*> tracks;
  std::vector<burn_source*> sources;
  std::vector<const TrackSource*> origins;
  std::vector<DWORD> trackStarts;  // by track, in write order
  bool lastTrackWritten = false;

  // libburn counts references, and adding a track or session takes one of its own. Each handle
  // made in BuildDisc is therefore given back once here, even if it was not added anywhere yet.
  ~BurnDisc() {
    if (disc) burn_disc_free(disc);
    for (burn_session* s : sessions) burn_session_free(s);
    for (burn_track* t : tracks) burn_track_free(t);
    for (burn_source* s : sources) burn_source_free(s);
  }
};

// Builds the disc of the sessions from `first` on that have tracks to write; false when the
// data of a track cannot be had.
bool BuildDisc(const CDiscToc& toc, int first, BurnDisc& out) {
  out.disc = burn_disc_create();
  for (int j = first; j < toc.SessionTot(); ++j) {
    const CDiscSession& session = *toc.SessionGet(j);
    if (!session.NeedProcessing()) continue;
    burn_session* s = burn_session_create();
    out.sessions.push_back(s);
    for (const CDiscTrack& track : session.tracks) {
      if (!track.toWrite) continue;
      burn_source* source = track.source ? track.source->Open() : nullptr;
      if (!source) return false;
      out.sources.push_back(source);
      out.origins.push_back(track.source.get());
      burn_track* t = burn_track_create();
      out.tracks.push_back(t);
      // Data, mode 1; libburn pads a track too short for its medium.
      burn_track_define_data(t, 0, 0, 1, BURN_MODE1);
      if (burn_track_set_source(t, source) != BURN_SOURCE_OK) return false;
      burn_session_add_track(s, t, BURN_POS_END);
      out.trackStarts.push_back(track.start);
    }
    burn_disc_add_session(out.disc, s, BURN_POS_END);
  }
  // No tracks at all counts as a failure too, so the caller can use trackStarts.front() without a
  // test.
  return !out.tracks.empty();
}

bool Overwritable(const DriveHandle& drive) {
  return drive.IsPseudo() || drive.SessionsEmulated();
}

}  // namespace

int CBurnerRecord::Thread(void* argument) {
  if (!argument) return 1;
  std::unique_ptr<Job> job(static_cast<Job*>(argument));
  RecordJob& r = job->record;
  DriveHandle& target = *r.target;
  int success = 1;
  auto post = [&](UINT message, WPARAM w, LPARAM l) {
    platform::PostMessage(r.window, message, w, l);
  };
  auto fail = [&] {
    post(r.doneMessage, 0, 0);
    success = 0;
  };
  auto aborted = [&] { return r.abort->IsSet() || job->token->IsQuitRequested(); };

  const int first = r.toc.FirstSessionToProcess();
  const DWORD total = r.toc.TOCSize(nullptr);
  // Without a session to process nothing is written, and the job ends with the single message (1,
  // 1).
  if (first >= 0) {
    // Lives only in this block, so its libburn objects are gone before running_ goes down and the
    // owner may be destroyed.
    BurnDisc disc;
    if (!BuildDisc(r.toc, first, disc)) {
      fail();
    } else if (aborted()) {
      fail();
    } else {
      burn_write_opts* options = burn_write_opts_new(target.drive());
      // One session of one track closes the disc; more keep it open for the next.
      const bool single = r.toc.SessionTot() == 1 && r.toc.TrackTot() == 1;
      burn_write_opts_set_multi(options, single ? 0 : 1);
      burn_write_opts_set_underrun_proof(options, 1);
      burn_write_opts_set_perform_opc(options, 0);
      target.SetWriteRhythm(options);
      if (Overwritable(target))
        burn_write_opts_set_start_byte(options, off_t(disc.trackStarts.front()) * kSectorBytes);
      char reasons[BURN_REASONS_LEN] = {};
      const bool writable =
          burn_write_opts_auto_write_type(options, disc.disc, reasons, 0) != BURN_WRITE_NONE;
      if (r.limitSpeed)
        burn_drive_set_speed(target.drive(), 0,
                             int(r.writeSpeed) * KbpsPerSpeedFactor(r.dvd, r.bd));
      else
        burn_drive_set_speed(target.drive(), 0, 0);
      if (!writable) {
        fail();
      } else {
        // burn_disc_write starts a thread of the library and returns, so the options and the disc
        // must last until WaitUntilEnded below.
        const LibraryThreads writer([&] { burn_disc_write(options, disc.disc); });
        bool cancelled = false;
        bool allWritten = false;
        DWORD lastPosition = DWORD(-1);
        target.WaitIdle([&](const burn_progress& p) {
          if (!cancelled && aborted()) {
            burn_drive_cancel(target.drive());
            cancelled = true;
          }
          if (cancelled || p.sectors <= 0) return;
          // p.sector counts within the track. If the track starts at 1000 and 50 of its sectors
          // are done, the position is 1050; of a total of 4200 that is 25 percent, and RemainingMs
          // gives 4000 at factor 10.
          const std::size_t k = std::size_t(std::max(0, p.track));
          const DWORD start = k < disc.trackStarts.size() ? disc.trackStarts[k] : 0;
          const DWORD position = start + DWORD(std::max(0, p.sector));
          const bool lastTrack = k + 1 >= disc.tracks.size();
          if (lastTrack && p.sector >= p.sectors) {
            if (!allWritten) post(r.doneMessage, WPARAM(success), 0);
            allWritten = true;
          } else if (position != lastPosition) {
            post(r.progressMessage, WPARAM(PercentDone(position, total)),
                 RemainingMs(total, position, r.writeSpeed));
            lastPosition = position;
          }
        });
        const bool wroteWell = burn_drive_wrote_well(target.drive()) != 0;
        writer.WaitUntilEnded();
        // The (1, 0) message may already be out when the write turns out bad. (0, 0) and then (0,
        // 1) follow, so only the last message tells the outcome.
        if (cancelled || !wroteWell) {
          for (const TrackSource* origin : disc.origins) origin->Cancel();
          fail();
        } else if (!allWritten) {
          // The drive can go idle between two looks at its progress, so the end of the last track
          // may not have been seen.
          post(r.doneMessage, WPARAM(success), 0);
        }
      }
      burn_write_opts_free(options);
    }
  }
  job->owner->running_.Decrement();  // the owner may go from here on
  post(r.doneMessage, WPARAM(success), 1);
  job->token->Unregister();
  return 0;
}

}  // namespace disc
