#pragma once
// Where the data of a track to write comes from: an image file, or the image stream that
// libisofs makes from a tree while it is read; and a session made ready to grow onto a disc.
// Included by the .cpp files of this folder alone.
#include <string>

#include "disc/recording/burn_libraries.h"

namespace disc {

class DriveHandle;

class TrackSource {
 public:
  virtual ~TrackSource() = default;
  // A new libburn source of the data (the caller frees it with burn_source_free); null when
  // the data cannot be had.
  virtual burn_source* Open() const = 0;
  // Ends whatever makes the data, after a write that failed or was stopped.
  virtual void Cancel() const {}
};

class FileTrackSource final : public TrackSource {
 public:
  explicit FileTrackSource(std::string path) : path_(std::move(path)) {}
  burn_source* Open() const override;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// libisofs's stream of an image: its thread starts making the image at once and waits
// while nobody reads.
class StreamTrackSource final : public TrackSource {
 public:
  explicit StreamTrackSource(burn_source* stream) : stream_(stream) {}
  ~StreamTrackSource() override;
  StreamTrackSource(const StreamTrackSource&) = delete;
  StreamTrackSource& operator=(const StreamTrackSource&) = delete;
  burn_source* Open() const override;
  void Cancel() const override;
  off_t Size() const;

 private:
  burn_source* stream_;
};

// A new session of an image tree made ready by libisoburn to be written onto the disc it
// grows (its stream already running), until it is written or given up.
class PreparedSession {
 public:
  PreparedSession(DriveHandle& drive, burn_disc* disc, isoburn_imgen_opts* options)
      : drive_(drive), disc_(disc), options_(options) {}
  ~PreparedSession();
  PreparedSession(const PreparedSession&) = delete;
  PreparedSession& operator=(const PreparedSession&) = delete;

  burn_disc* disc() const { return disc_; }
  DriveHandle& drive() const { return drive_; }
  // The sectors of its one track.
  int Sectors() const;
  // After isoburn_disc_write: the stream is consumed (or was stopped) and needs no cancel.
  void MarkWritten() { written_ = true; }

 private:
  DriveHandle& drive_;
  burn_disc* disc_;
  isoburn_imgen_opts* options_;
  bool written_ = false;
};

}  // namespace disc
