#pragma once
// SlideMedia: the slide show's player for one medium, a video slide's file or the sound of a
// picture slide. It plays through Qt Multimedia; a video is drawn by a child widget of the
// show from the player's frames. The player reports the end of its medium, or that it cannot
// play it, as an event the show takes with TakeEvent after a queued notice.
#include <QImage>
#include <QSize>
#include <QVideoFrame>
#include <QWidget>
#include <deque>
#include <functional>
#include <memory>
#include <string>

class QAudioOutput;
class QMediaPlayer;
class QVideoSink;

namespace viewer {

// The events of a medium.
inline constexpr int kMediaComplete = 1;  // it played to its end
inline constexpr int kMediaFailed = 2;    // it cannot be played (no back end, codec, file)

// Paints the latest frame of its sink over its whole area.
class SlideVideoWidget : public QWidget {
 public:
  explicit SlideVideoWidget(QWidget* parent);
  QVideoSink* Sink() const { return sink_; }
  QSize FrameSize() const { return frameSize_; }
  bool HasShownFrame() const { return shownFrame_; }
  // Called once, with the frame size, when the first frame arrives.
  std::function<void(QSize)> onFirstFrame;
  // Called once, when the first frame has been painted.
  std::function<void()> onFirstPaint;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QVideoSink* sink_;
  QVideoFrame frame_;
  QSize frameSize_;
  bool shownFrame_ = false;
};

class SlideMedia {
 public:
  // `videoParent` null: sound only. `notify` is called from the player's signals whenever an
  // event waits: it must only queue the handling, never release the medium there.
  SlideMedia(const std::string& path, QWidget* videoParent, std::function<void()> notify);
  // Stops the player and lets go of the file before it returns.
  ~SlideMedia();
  SlideMedia(const SlideMedia&) = delete;
  SlideMedia& operator=(const SlideMedia&) = delete;

  // False when no player could be made for the medium (its event then says so too).
  bool Ok() const { return ok_; }
  bool Run();
  void Pause();
  // Stops, goes back to the start and stays paused there.
  void Stop();
  int TakeEvent();
  bool IsVideo() const { return video_ != nullptr; }
  SlideVideoWidget* Video() const { return video_; }
  // The video's size: the container's resolution, else the first frame's; empty until known.
  QSize VideoSize() const;
  const std::string& Path() const { return path_; }
  bool IsPlaying() const;
  // Called when the video's size becomes known.
  std::function<void()> onVideoSize;

 private:
  void Post(int event);

  std::string path_;
  std::function<void()> notify_;
  std::unique_ptr<QMediaPlayer> player_;
  std::unique_ptr<QAudioOutput> audio_;
  SlideVideoWidget* video_ = nullptr;  // owned by its parent, deleted with the medium
  std::deque<int> events_;
  bool ok_ = false;
  bool ended_ = false;
};

}  // namespace viewer
