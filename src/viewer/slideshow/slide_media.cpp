/*
 * Plays one media file through a QMediaPlayer and paints any video frames in a widget of its own.
 * Completion and failure are queued: Post appends an event and calls notify_, and TakeEvent hands
 * the events out. Once ended_ is set, no further end or failure is posted, and Run and Pause have
 * no effect.
 */
#include "viewer/slideshow/slide_media.h"

#include <QAudioOutput>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QPainter>
#include <QUrl>
#include <QVideoSink>

#include "foundation/util/format_helpers.h"

namespace viewer {

// ---------------------------------------------------------------- the video's widget

SlideVideoWidget::SlideVideoWidget(QWidget* parent) : QWidget(parent), sink_(new QVideoSink(this)) {
  setObjectName(QStringLiteral("SlideVideo"));
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_TransparentForMouseEvents);  // the show keeps its mouse moves
  QObject::connect(sink_, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
    if (!frame.isValid()) return;
    // The size is empty only before the first valid frame, so onFirstFrame is called once. It is
    // stored before that call because VideoSize may fall back on it.
    const bool first = frameSize_.isEmpty();
    frame_ = frame;
    frameSize_ = frame.size();
    if (first && onFirstFrame) onFirstFrame(frameSize_);
    update();
  });
}

void SlideVideoWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QImage image = frame_.isValid() ? frame_.toImage() : QImage();
  if (image.isNull()) {
    painter.fillRect(rect(), Qt::black);
    return;
  }
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(rect(), image);
  // Set at the first real picture, not at the black fill, so onFirstPaint tells that video is
  // actually being drawn.
  if (!shownFrame_) {
    shownFrame_ = true;
    if (onFirstPaint) onFirstPaint();
  }
}

// ---------------------------------------------------------------- the player

SlideMedia::SlideMedia(const std::string& path, QWidget* videoParent, std::function<void()> notify)
    : path_(path), notify_(std::move(notify)) {
  player_ = std::make_unique<QMediaPlayer>();
  if (!player_->isAvailable()) {
    foundation::DebugTrace("No media back end to play %s\n", path.c_str());
    player_.reset();
    // notify_ is called from inside the constructor here, before the creator holds the object, so
    // a callback that needs it must put its work off.
    Post(kMediaFailed);
    return;
  }
  // Sound always goes to an output: without one the back end cannot pace the medium (with no
  // sound device it still plays to the end, silently).
  audio_ = std::make_unique<QAudioOutput>();
  player_->setAudioOutput(audio_.get());
  if (videoParent) {
    video_ = new SlideVideoWidget(videoParent);
    video_->hide();
    player_->setVideoSink(video_->Sink());
    video_->onFirstFrame = [this](QSize) {
      if (onVideoSize) onVideoSize();
    };
  }
  QObject::connect(
      player_.get(), &QMediaPlayer::mediaStatusChanged, player_.get(),
      [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia && !ended_) {
          ended_ = true;
          Post(kMediaComplete);
        } else if (status == QMediaPlayer::InvalidMedia && !ended_) {
          ended_ = true;
          Post(kMediaFailed);
        } else if (status == QMediaPlayer::LoadedMedia && onVideoSize && !VideoSize().isEmpty()) {
          // Metadata can give the size before a frame arrives, so onVideoSize may be called both
          // here and at the first frame.
          onVideoSize();
        }
      });
  QObject::connect(player_.get(), &QMediaPlayer::errorOccurred, player_.get(),
                   [this](QMediaPlayer::Error, const QString& text) {
                     foundation::DebugTrace("Media %s: %s\n", path_.c_str(),
                                            text.toUtf8().constData());
                     // A bad file can raise both an error and InvalidMedia; whichever comes first
                     // posts the one failure.
                     if (ended_) return;
                     ended_ = true;
                     Post(kMediaFailed);
                   });
  // Set after the connections, so that a status or error raised while loading is not missed.
  player_->setSource(QUrl::fromLocalFile(QString::fromStdString(path)));
  ok_ = true;
}

SlideMedia::~SlideMedia() {
  if (player_) {
    // Disconnected first, because stopping and clearing the source change the status, and the
    // handlers would then call back during destruction.
    QObject::disconnect(player_.get(), nullptr, nullptr, nullptr);
    player_->stop();
    // An empty source closes the file now, before whoever owns it may delete it.
    player_->setSource(QUrl());
    player_.reset();
  }
  audio_.reset();
  // The sink belongs to this widget, so the widget goes only after the player that feeds it.
  delete video_;
}

void SlideMedia::Post(int event) {
  events_.push_back(event);
  if (notify_) notify_();
}

bool SlideMedia::Run() {
  if (!player_ || ended_) return false;
  player_->play();
  return true;
}

void SlideMedia::Pause() {
  if (player_ && !ended_) player_->pause();
}

// Goes back to the start and, unless the medium has ended, waits there paused for the next Run.
void SlideMedia::Stop() {
  if (!player_) return;
  player_->stop();
  player_->setPosition(0);
  if (!ended_) player_->pause();
}

// Gives the oldest event first; 0 means the queue is empty, so no event may have that value.
int SlideMedia::TakeEvent() {
  if (events_.empty()) return 0;
  const int event = events_.front();
  events_.pop_front();
  return event;
}

QSize SlideMedia::VideoSize() const {
  if (!player_ || !video_) return {};
  // The metadata is preferred, as it can be there before any frame; otherwise the size comes from
  // the frames received.
  const QSize resolution = player_->metaData().value(QMediaMetaData::Resolution).toSize();
  if (resolution.isValid() && !resolution.isEmpty()) return resolution;
  return video_->FrameSize();
}

bool SlideMedia::IsPlaying() const {
  return player_ && player_->playbackState() == QMediaPlayer::PlayingState;
}

}  // namespace viewer
