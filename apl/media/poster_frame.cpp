/*
 * Produces the still picture for a media file, by playing a video until a frame arrives or by
 * drawing a simple card. Both ways end in Format_BGR888, which the plug-in copies out row by row.
 * The grab answers a null image when no frame comes, and its caller then turns to the card.
 */
#include "media/poster_frame.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMediaPlayer>
#include <QPainter>
#include <QPolygon>
#include <QTimer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

namespace media {

namespace {

// Larger frames are scaled down: the image is only a stand-in for the playing video.
constexpr int kMaxPosterSide = 4096;

}  // namespace

QImage GrabFirstFrame(const QString& path, int timeoutMs) {
  if (!QCoreApplication::instance()) return {};
  QEventLoop loop;
  QMediaPlayer player;
  QVideoSink sink;
  // No audio output: the player plays the video without a sound.
  player.setVideoSink(&sink);
  QImage frame;
  // With the loop as context the handler runs on this thread, so frame needs no lock. Invalid
  // frames and ones that give no image are passed over, and the wait goes on.
  QObject::connect(&sink, &QVideoSink::videoFrameChanged, &loop, [&](const QVideoFrame& f) {
    if (!frame.isNull() || !f.isValid()) return;
    frame = f.toImage();
    if (!frame.isNull()) loop.quit();
  });
  QObject::connect(&player, &QMediaPlayer::errorOccurred, &loop, [&loop] { loop.quit(); });
  QObject::connect(&player, &QMediaPlayer::mediaStatusChanged, &loop,
                   [&loop](QMediaPlayer::MediaStatus status) {
                     if (status == QMediaPlayer::InvalidMedia || status == QMediaPlayer::EndOfMedia)
                       loop.quit();
                   });
  // Started before the source is set, so the time spent opening the file counts too.
  QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
  player.setSource(QUrl::fromLocalFile(path));
  player.play();
  // A quit before exec is lost, so a frame already here must skip the loop.
  if (frame.isNull()) loop.exec();
  // Playback ends while frame, which the handler writes to, still exists.
  player.stop();
  player.setSource(QUrl());
  if (frame.isNull()) return {};
  // A frame of 7680 x 4320 becomes 4096 x 2304.
  if (frame.width() > kMaxPosterSide || frame.height() > kMaxPosterSide)
    frame = frame.scaled(kMaxPosterSide, kMaxPosterSide, Qt::KeepAspectRatio);
  return frame.convertToFormat(QImage::Format_BGR888);
}

QImage MediaCard(bool video) {
  QImage card(320, 240, QImage::Format_BGR888);
  card.fill(QColor(32, 32, 40));
  QPainter painter(&card);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(160, 160, 176));
  if (video) {
    // A play sign.
    painter.drawPolygon(QPolygon({QPoint(135, 90), QPoint(135, 150), QPoint(190, 120)}));
  } else {
    // A note.
    painter.drawEllipse(QPoint(145, 150), 16, 12);
    // The stem starts at 157, inside the head's right edge at 145 + 16 = 161, so the two join.
    painter.drawRect(157, 80, 5, 70);
    painter.drawRect(157, 80, 30, 8);
  }
  return card;
}

}  // namespace media
