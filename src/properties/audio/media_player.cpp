/*
 * Shows playback controls for one sound file and keeps them in step with a QMediaPlayer. The
 * player exists only while a file is set: SetFileName makes it on demand and destroys it for an
 * empty name. Its signals drive the seek bar, the time and the status line, while the button and
 * the seek bar act back on it. Because the player may be absent, the playback methods test player_
 * first.
 */
#include "properties/audio/media_player.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaPlayer>
#include <QPointer>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <filesystem>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// Cuts off the fraction of a second, and minutes do not roll over into hours: 3725000 ms gives
// 62:05.
QString TimeText(qint64 ms) {
  const qint64 s = ms / 1000;
  return QString("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QChar('0'));
}

}  // namespace

// The links in /proc/self/fd hold resolved absolute paths, so the wanted path is resolved as well
// before comparing. A descriptor whose link cannot be read is passed over; other errors count as
// not held, which ends the wait in SetFileName.
bool ProcessHoldsFile(const std::string& path) {
  std::error_code ec;
  const fs::path wanted = fs::weakly_canonical(path, ec);
  if (ec) return false;
  for (fs::directory_iterator it("/proc/self/fd", ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code linkError;
    const fs::path target = fs::read_symlink(it->path(), linkError);
    if (!linkError && target == wanted) return true;
  }
  return false;
}

CMediaPlayer2::CMediaPlayer2(QWidget* parent) : QWidget(parent) {
  setObjectName("CMediaPlayer2");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  display_ = new QLabel(this);
  column->addWidget(display_);
  auto* row = new QHBoxLayout;
  playButton_ = new QToolButton(this);
  playButton_->setObjectName("Play");
  playButton_->setAutoRaise(true);
  seek_ = new QSlider(Qt::Horizontal, this);
  seek_->setObjectName("Seek");
  time_ = new QLabel(TimeText(0), this);
  row->addWidget(playButton_);
  row->addWidget(seek_, 1);
  row->addWidget(time_);
  column->addLayout(row);
  status_ = new QLabel(this);
  column->addWidget(status_);
  output_ = std::make_unique<QAudioOutput>();
  QObject::connect(playButton_, &QToolButton::clicked, this, [this] {
    if (IsPlaying())
      Pause();
    else
      Play();
  });
  QObject::connect(seek_, &QSlider::sliderPressed, this, [this] { dragging_ = true; });
  // The jump happens once, at the release; while the bar is held, dragging_ keeps playback from
  // moving it.
  QObject::connect(seek_, &QSlider::sliderReleased, this, [this] {
    dragging_ = false;
    if (player_) player_->setPosition(seek_->value());
  });
  UpdateControls();
}

// Done while the labels and buttons still exist, because stopping a playing player signals a state
// change, which runs UpdateControls.
CMediaPlayer2::~CMediaPlayer2() {
  ReleasePlayer();
}

void CMediaPlayer2::MakePlayer() {
  // One player serves file after file, so its signals must be connected just once; a second
  // connection would run each slot twice.
  if (player_) return;
  player_ = std::make_unique<QMediaPlayer>();
  player_->setAudioOutput(output_.get());
  QObject::connect(player_.get(), &QMediaPlayer::durationChanged, this, [this](qint64 ms) {
    seek_->setRange(0, int(ms));
    UpdateControls();
  });
  QObject::connect(player_.get(), &QMediaPlayer::positionChanged, this, [this](qint64 ms) {
    if (!dragging_) seek_->setValue(int(ms));
    time_->setText(TimeText(ms));
  });
  QObject::connect(player_.get(), &QMediaPlayer::playbackStateChanged, this,
                   [this](QMediaPlayer::PlaybackState) { UpdateControls(); });
  QObject::connect(player_.get(), &QMediaPlayer::errorOccurred, this,
                   [this](QMediaPlayer::Error, const QString& text) { status_->setText(text); });
}

void CMediaPlayer2::ReleasePlayer() {
  if (!player_) return;
  player_->stop();
  player_->setSource(QUrl());
  // Destroying the player ends its pipeline, which closes the file.
  player_.reset();
}

void CMediaPlayer2::SetFileName(const std::string& path) {
  // Needed for the wait, when fileName_ has already changed; being a local, it also outlives a
  // deletion of this object.
  const std::string previous = fileName_;
  fileName_ = path;
  if (path.empty()) {
    ReleasePlayer();
    // The back end may close the file on a thread of its own: wait (boundedly) until it has.
    // The wait runs the event loop, in which the player's owner may delete it.
    if (!previous.empty()) {
      const QPointer<CMediaPlayer2> alive(this);
      QElapsedTimer waited;
      waited.start();
      // Gives up after three seconds, even if the file is still open.
      while (ProcessHoldsFile(previous) && waited.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      // The lines after this touch members, so a deleted object must leave here.
      if (!alive) return;
    }
    seek_->setRange(0, 0);
    time_->setText(TimeText(0));
    UpdateControls();
    return;
  }
  MakePlayer();
  player_->setSource(QUrl::fromLocalFile(QString::fromStdString(path)));
  // The flag is read only now, so auto-start has to be set before the file.
  if (autoStart_) player_->play();
  UpdateControls();
}

void CMediaPlayer2::SetProperty24(bool on) {
  showDisplay_ = on;
  UpdateControls();
}
void CMediaPlayer2::SetProperty1017(bool on) {
  autoStart_ = on;
}
void CMediaPlayer2::SetProperty1018(bool on) {
  showControls_ = on;
  UpdateControls();
}
void CMediaPlayer2::SetProperty1021(bool on) {
  showStatus_ = on;
  UpdateControls();
}

// Numbers without a flag give false, kFileName among them.
bool CMediaPlayer2::GetProperty(int id) const {
  switch (id) {
    case kShowDisplay:
      return showDisplay_;
    case kAutoStart:
      return autoStart_;
    case kShowControls:
      return showControls_;
    case kShowStatusBar:
      return showStatus_;
    default:
      return false;
  }
}

void CMediaPlayer2::Play() {
  if (player_ && !fileName_.empty()) player_->play();
}
void CMediaPlayer2::Pause() {
  if (player_) player_->pause();
}
void CMediaPlayer2::Stop() {
  if (player_) player_->stop();
}

// Paused counts as not playing, so the button resumes through Play.
bool CMediaPlayer2::IsPlaying() const {
  return player_ && player_->playbackState() == QMediaPlayer::PlayingState;
}

qint64 CMediaPlayer2::GetDuration() const {
  return player_ ? player_->duration() : 0;
}

// Brings the widgets in line with the flags, the file name and the playback state, so it must run
// after a change to them. Without a file the controls can be visible but are disabled.
void CMediaPlayer2::UpdateControls() {
  display_->setVisible(showDisplay_);
  display_->setText(QFileInfo(QString::fromStdString(fileName_)).fileName());
  for (QWidget* control : {static_cast<QWidget*>(playButton_), static_cast<QWidget*>(seek_),
                           static_cast<QWidget*>(time_)}) {
    control->setVisible(showControls_);
    control->setEnabled(!fileName_.empty());
  }
  status_->setVisible(showStatus_);
  playButton_->setIcon(
      style()->standardIcon(IsPlaying() ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
}
