#pragma once
// The media plug-in's view: the widget a plug-in view shows a video or a sound in. The video
// fills the area above a strip of player controls (play and pause, the position, the time
// and the volume) exactly kControlsHeight pixels high, the height a viewer adds to a video's
// own when it sizes its window to the item.
#include <QWidget>

class QAudioOutput;
class QLabel;
class QMediaPlayer;
class QSlider;
class QToolButton;
class QVideoWidget;

namespace media {

inline constexpr int kControlsHeight = 57;

class MediaView : public QWidget {
 public:
  explicit MediaView(QWidget* parent);
  ~MediaView() override;

  QMediaPlayer* Player() const { return player_; }
  void TogglePlay();
  // Keys the view takes before its host's accelerators: true when it acted on one.
  bool TakeKey(QEvent* event);

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ShowFile(const QString& path);
  void UpdateControls();
  void PlaceChildren();

  QMediaPlayer* player_;
  QAudioOutput* audio_;
  QVideoWidget* video_;
  QWidget* controls_;
  QToolButton* play_;
  QSlider* position_;
  QLabel* time_;
  QSlider* volume_;
  QString path_;
  // The viewer's and the file list's view plays at once; the preview pane's waits for play.
  bool autoPlay_ = true;
  // The host asked for a fresh look at the file: the next show loads it even when unchanged.
  bool reload_ = false;
  bool dragging_ = false;
};

}  // namespace media
