#include "disc/recording/track_source.h"

#include "disc/recording/drive_handle.h"

namespace disc {

burn_source* FileTrackSource::Open() const {
  return burn_file_source_new(path_.c_str(), nullptr);
}

StreamTrackSource::~StreamTrackSource() {
  if (!stream_) return;
  // The generator thread ends only when its stream is read to the end or cancelled; a
  // cancel after the end does nothing.
  stream_->cancel(stream_);
  burn_source_free(stream_);
}

burn_source* StreamTrackSource::Open() const {
  if (!stream_) return nullptr;
  ++stream_->refcount;
  return stream_;
}

void StreamTrackSource::Cancel() const {
  if (stream_) stream_->cancel(stream_);
}

off_t StreamTrackSource::Size() const {
  return stream_ ? stream_->get_size(stream_) : 0;
}

PreparedSession::~PreparedSession() {
  if (!written_) isoburn_cancel_prepared_write(drive_.drive(), nullptr, 0);
  if (disc_) burn_disc_free(disc_);
  if (options_) isoburn_igopt_destroy(&options_, 0);
}

int PreparedSession::Sectors() const {
  if (!disc_) return 0;
  int sessions = 0;
  burn_session** list = burn_disc_get_sessions(disc_, &sessions);
  if (!list || sessions < 1) return 0;
  int tracks = 0;
  burn_track** t = burn_session_get_tracks(list[0], &tracks);
  if (!t || tracks < 1) return 0;
  return burn_track_get_sectors(t[0]);
}

}  // namespace disc
