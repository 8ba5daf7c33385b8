/*
 * Shows a video or a sound in a widget that the host steers by events. A show message loads the
 * path into the player and, unless preview mode has turned that off, starts it. The player's
 * signals then lead back to one method that redraws the controls from the player's state, so
 * buttons, keys and messages change the player and leave the display to follow. Double clicks on
 * the picture travel the other way, to the parent widget.
 */
#include "media/media_view.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMediaPlayer>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <QVideoWidget>

#include "plugins/view/plugin_view_events.h"

namespace media {

namespace {

// Whole seconds, rounded down, with no hours: 125000 ms gives "2:05" and 3725000 ms gives "62:05".
QString Clock(qint64 ms) {
  const qint64 s = ms / 1000;
  return QString("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QChar('0'));
}

}  // namespace

// The members are built in the order the class declares them, so controls_ exists before the
// widgets placed in it. Each has a Qt parent and is deleted through it.
MediaView::MediaView(QWidget* parent)
    : QWidget(parent),
      player_(new QMediaPlayer(this)),
      audio_(new QAudioOutput(this)),
      video_(new QVideoWidget(this)),
      controls_(new QWidget(this)),
      play_(new QToolButton(controls_)),
      position_(new QSlider(Qt::Horizontal, controls_)),
      time_(new QLabel(controls_)),
      volume_(new QSlider(Qt::Horizontal, controls_)) {
  setObjectName("MediaView");
  setAutoFillBackground(true);
  player_->setAudioOutput(audio_);
  player_->setVideoOutput(video_);
  video_->installEventFilter(this);
  play_->setObjectName("MediaPlay");
  play_->setAutoRaise(true);
  position_->setObjectName("MediaPosition");
  volume_->setObjectName("MediaVolume");
  volume_->setRange(0, 100);
  // Set before the slider is connected, so that showing the volume does not write a rounded value
  // back to it. Adding 0.5 rounds to the nearest step instead of cutting off.
  volume_->setValue(int(audio_->volume() * 100 + 0.5));
  volume_->setMaximumWidth(90);
  auto* row = new QHBoxLayout(controls_);
  row->setContentsMargins(6, 4, 6, 4);
  row->addWidget(play_);
  row->addWidget(position_, 1);
  row->addWidget(time_);
  row->addWidget(volume_);

  connect(play_, &QToolButton::clicked, this, [this] { TogglePlay(); });
  connect(volume_, &QSlider::valueChanged, this,
          [this](int value) { audio_->setVolume(float(value) / 100.0f); });
  // While the handle is held, UpdateControls leaves the slider alone; otherwise each position
  // change would pull it from under the mouse. The player seeks once, on release.
  connect(position_, &QSlider::sliderPressed, this, [this] { dragging_ = true; });
  connect(position_, &QSlider::sliderReleased, this, [this] {
    dragging_ = false;
    player_->setPosition(position_->value());
  });
  connect(player_, &QMediaPlayer::durationChanged, this, [this] { UpdateControls(); });
  connect(player_, &QMediaPlayer::positionChanged, this, [this] { UpdateControls(); });
  connect(player_, &QMediaPlayer::playbackStateChanged, this, [this] { UpdateControls(); });
  UpdateControls();
}

MediaView::~MediaView() {
  // The file is let go of before the widgets the player draws into go.
  player_->stop();
  player_->setSource(QUrl());
}

void MediaView::TogglePlay() {
  if (player_->playbackState() == QMediaPlayer::PlayingState)
    player_->pause();
  else
    player_->play();
}

// Showing the same path again keeps the loaded file and its position. For a refresh the path is
// unchanged, so the source is emptied first to make setting it a real change.
void MediaView::ShowFile(const QString& path) {
  if (path != path_ || reload_) {
    path_ = path;
    reload_ = false;
    player_->stop();
    player_->setSource(QUrl());
    player_->setSource(QUrl::fromLocalFile(path));
  }
  if (autoPlay_) player_->play();
  UpdateControls();
}

void MediaView::UpdateControls() {
  const bool playing = player_->playbackState() == QMediaPlayer::PlayingState;
  play_->setIcon(style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
  const qint64 duration = player_->duration();
  // The range goes first because a slider clamps its value to it. Milliseconds are capped to fit
  // an int. Moving the slider from here does not seek, as only its press and release are
  // connected.
  position_->setRange(0, int(std::min<qint64>(duration, INT32_MAX)));
  if (!dragging_) position_->setValue(int(std::min<qint64>(player_->position(), INT32_MAX)));
  time_->setText(Clock(player_->position()) + " / " + Clock(duration));
}

// At a height of 400 the video gets 343 pixels above the 57 of the strip; at 40 the strip takes
// everything and the video none.
void MediaView::PlaceChildren() {
  const int strip = std::min(kControlsHeight, height());
  video_->setGeometry(0, 0, width(), height() - strip);
  controls_->setGeometry(0, height() - strip, width(), strip);
}

void MediaView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  PlaceChildren();
}

// One press of the space bar can arrive twice, as an override and then as the key press. Both are
// answered with true, but toggling on both would undo itself. The keypad modifier is tolerated;
// any other leaves the key to the host.
bool MediaView::TakeKey(QEvent* event) {
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  if (key->modifiers() & ~Qt::KeypadModifier) return false;
  if (key->key() != Qt::Key_Space) return false;
  // The override only claims the key; the press that follows it acts.
  if (event->type() == QEvent::KeyPress) TogglePlay();
  return true;
}

// Preview mode and refresh only set flags, which take effect at the next show message, so they
// must come before it. Unknown messages of this type are accepted and ignored.
bool MediaView::event(QEvent* event) {
  if (event->type() != plugins::kPlugInViewEventType) return QWidget::event(event);
  auto* message = static_cast<plugins::PlugInViewEvent*>(event);
  switch (message->message) {
    case plugins::kViewPreviewMode:
      autoPlay_ = message->value != 0;
      break;
    case plugins::kViewRefresh:
      reload_ = true;
      break;
    case plugins::kViewShowFile:
      ShowFile(QString::fromStdString(message->path));
      break;
    default:
      break;
  }
  return true;
}

bool MediaView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == video_ && event->type() == QEvent::MouseButtonDblClick && parentWidget()) {
    // A double click on the picture is the host's (the viewer goes back to the browser).
    plugins::PlugInViewEvent doubleClick(plugins::kViewDoubleClick);
    // sendEvent returns only after the event is handled, so an event on the stack will do.
    QCoreApplication::sendEvent(parentWidget(), &doubleClick);
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace media
