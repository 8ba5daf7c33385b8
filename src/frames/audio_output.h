#pragma once
// What plays one sound file for a window (an item's audio annotation): the program's media
// player fills the slot; while it is empty nothing can play and the play commands are
// greyed.
#include <string>

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // Starts playing the file; false when it cannot be played.
  virtual bool Play(const std::string& file) = 0;
  virtual void Stop() = 0;
  virtual bool IsPlaying() const = 0;
};

inline AudioOutput*& AudioOutputSlot() {
  static AudioOutput* output = nullptr;
  return output;
}
