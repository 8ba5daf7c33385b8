#pragma once
// CMediaPlayer2: the media-player window the audio pages and dialogs embed. It plays one
// sound file through Qt Multimedia with a play/pause button, a seek bar and the time; its
// properties are set by the numbers its users know them by.
#include <QWidget>
#include <memory>
#include <string>

#include "platform/wintypes.h"

class QAudioOutput;
class QLabel;
class QMediaPlayer;
class QSlider;
class QToolButton;

class CMediaPlayer2 : public QWidget {
 public:
  // The properties the users set, by their numbers.
  enum : int {
    kShowDisplay = 24,      // a line with the file's name above the controls
    kAutoStart = 1017,      // play as soon as a file is set
    kShowControls = 1018,   // the play/pause button, the seek bar and the time
    kShowStatusBar = 1021,  // a status line under the controls
    kFileName = 1026,
  };

  explicit CMediaPlayer2(QWidget* parent = nullptr);
  ~CMediaPlayer2() override;

  // The file to play; an empty name releases the current file and returns only once the
  // player no longer holds it open, so that the caller may delete or replace it.
  void SetFileName(const std::string& path);
  const std::string& GetFileName() const { return fileName_; }
  void SetProperty24(bool on);
  void SetProperty1017(bool on);
  void SetProperty1018(bool on);
  void SetProperty1021(bool on);
  bool GetProperty(int id) const;

  void Play();
  void Pause();
  void Stop();
  bool IsPlaying() const;
  // The length of the file in milliseconds once known (0 before).
  qint64 GetDuration() const;
  QMediaPlayer* GetPlayer() const { return player_.get(); }

 private:
  void MakePlayer();
  void ReleasePlayer();
  void UpdateControls();

  std::string fileName_;
  bool showDisplay_ = true, autoStart_ = true, showControls_ = true, showStatus_ = true;
  std::unique_ptr<QAudioOutput> output_;
  std::unique_ptr<QMediaPlayer> player_;
  QLabel* display_;
  QToolButton* playButton_;
  QSlider* seek_;
  QLabel* time_;
  QLabel* status_;
  bool dragging_ = false;
};

// Whether this process holds the file open (its descriptors in /proc/self/fd).
bool ProcessHoldsFile(const std::string& path);
