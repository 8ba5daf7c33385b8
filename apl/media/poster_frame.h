#pragma once
// The picture a media file shows as its image: the first frame of a video, played silently
// through Qt Multimedia until one arrives, or a plain card for a sound (and for a video whose
// frames cannot be had: no back end, a codec missing, a damaged file).
#include <QImage>
#include <QString>

namespace media {

// Waits at most `timeoutMs` for the first frame. Runs a local event loop, so it works on any
// thread of a process with a QCoreApplication; without one it answers a null image.
QImage GrabFirstFrame(const QString& path, int timeoutMs);

// The card shown for a sound, or for a video without a frame.
QImage MediaCard(bool video);

}  // namespace media
