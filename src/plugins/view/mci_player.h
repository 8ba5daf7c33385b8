#pragma once
// CMCIPlayer: plays the audio annotation of one item at a time for a window (the browser's
// image-audio commands, the viewer's annotations). It remembers the path and the serial
// number of the item it plays, tells its owner when playing starts and ends, and reports a
// sound it cannot play with string 606.
//
// The sound itself goes to an output: the program's own plays through Qt Multimedia (the
// program's one way of playing sound); tests put an output of their own in its place.
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/wintypes.h"

namespace plugins {

// Where sound files are played. `finished` is called on the UI thread when the sound ends
// by itself, or when the output found it cannot play it after all (EndError then says why);
// it is not called after Stop.
class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // The error of an output that has nothing to play with (no media back end): the player
  // then answers 0 without a message, as for any sound.
  static constexpr int kUnavailable = -1;
  // Starts playing the file: false (with an error code in `error`) when it cannot.
  virtual bool Start(const std::string& path, std::function<void()> finished, int& error) = 0;
  virtual void Stop() = 0;
  // Once `finished` was called: 0 when the sound played to its end, else the error that
  // ended it.
  virtual int EndError() const { return 0; }
};

// Makes the output a player uses; the default makes the Qt Multimedia output.
using AudioOutputFactory = std::function<std::unique_ptr<AudioOutput>()>;
AudioOutputFactory SetAudioOutputFactory(AudioOutputFactory factory);

// Writes a sound through `write` (handed a path) into a new file beside `target`, then puts
// that file in the target's place in one rename: a player still reading the copy before, or
// a second play started at once, never meets a half-written file. False (and nothing left
// behind) when writing fails.
bool ReplaceSoundFile(const std::string& target,
                      const std::function<bool(const std::string&)>& write);

class CMCIPlayer {
 public:
  // What the owner's callback hears.
  enum Mode { kStarted = 1, kStopped = 2, kClosed = 3 };
  using Callback = std::function<void(int mode)>;
  // The string of the message box shown for a sound that cannot be played.
  static constexpr UINT kCannotPlayString = 606;

  CMCIPlayer() = default;
  // Ends the sound without calling back.
  ~CMCIPlayer();
  CMCIPlayer(const CMCIPlayer&) = delete;
  CMCIPlayer& operator=(const CMCIPlayer&) = delete;

  // Plays `soundFile` for the item `itemPath` (serial `itemSerial`), replacing any sound that
  // plays. True exactly when playing started; a sound that cannot be played is reported in
  // a message box over `owner` and leaves nothing remembered. A sound the back end finds it
  // cannot play only once started is reported the same way when it ends (kStopped).
  bool Play(QWidget* owner, const std::string& soundFile, const std::string& itemPath,
            std::uint32_t itemSerial, Callback callback);
  // Stops the sound and forgets the item; the callback hears kClosed when one played.
  void Close();

  bool IsPlaying() const { return playing_; }
  const std::string& GetItemPath() const { return itemPath_; }
  std::uint32_t GetItemSerial() const { return itemSerial_; }

 private:
  void OnFinished();
  void Forget();
  void ReportCannotPlay(int error) const;

  std::unique_ptr<AudioOutput> output_;
  QPointer<QWidget> owner_;
  std::string itemPath_;
  std::uint32_t itemSerial_ = 0;
  Callback callback_;
  bool playing_ = false;
  // Bumped on every start and stop: a late end of an earlier sound is ignored.
  std::shared_ptr<int> generation_ = std::make_shared<int>(0);
};

}  // namespace plugins
