// The show's media: one player at a time, shared by video slides and the sound of picture
// slides, and what the show does when a medium ends or cannot be played.
#include <QMetaObject>
#include <cmath>

#include "foundation/util/format_helpers.h"
#include "ui/ui_thread.h"
#include "viewer/slideshow/play_control_bar.h"
#include "viewer/slideshow/slide_media.h"
#include "viewer/slideshow/slide_show.h"

namespace viewer {

QRect CSlideShow::FitVideoRect(const QRect& area, int width, int height) {
  int w = width;
  int h = height;
  if (w > area.width() || h > area.height()) {
    const float scale = std::min(float(area.width()) / float(w), float(area.height()) / float(h));
    w = int(std::floor(float(w) * scale + 0.5f));
    h = int(std::floor(float(h) * scale + 0.5f));
  }
  return QRect(area.left() + (area.width() - w) / 2, area.top() + (area.height() - h) / 2, w, h);
}

QRect CSlideShow::VideoArea() const {
  return rect().adjusted(kPlayBarHeight, kPlayBarHeight, -kPlayBarHeight, -kPlayBarHeight);
}

bool CSlideShow::HasMedia() const {
  return media_ != nullptr;
}

std::string CSlideShow::MediaFile() const {
  return media_ ? media_->Path() : std::string();
}

QWidget* CSlideShow::VideoWidget() const {
  return media_ ? media_->Video() : nullptr;
}

// The player's notice comes from inside its own signal: the show handles it as a queued call.
void CSlideShow::PostGraphEvent() {
  ui::PostToUiThread(this, [this] { OnGraphEvent(); });
}

int CSlideShow::OpenAudio(const std::string& path) {
  ReleaseMedia();
  media_ = std::make_unique<SlideMedia>(path, nullptr, [this] { PostGraphEvent(); });
  if (media_->Ok()) return 1;
  ReleaseMedia();
  return 0;
}

int CSlideShow::PlayVideo(int slide) {
  if (slide < 0 || slide >= int(slides_.size()) || slides_[std::size_t(slide)]->isImage) return 0;
  ReleaseMedia();
  media_ = std::make_unique<SlideMedia>(slides_[std::size_t(slide)]->GetPath(), this,
                                        [this] { PostGraphEvent(); });
  if (!media_->Ok()) return 0;
  media_->onVideoSize = [this] { PlaceVideo(); };
  PlaceVideo();
  return 1;
}

// Stretched, the video fills the area; otherwise it keeps its size (reduced to fit), centred.
// Until its size is known it stays hidden.
void CSlideShow::PlaceVideo() {
  SlideVideoWidget* video = media_ ? media_->Video() : nullptr;
  if (!video) return;
  const QRect area = VideoArea();
  const QSize size = media_->VideoSize();
  if (stretchVideo) {
    video->setGeometry(area);
  } else if (!size.isEmpty()) {
    video->setGeometry(FitVideoRect(area, size.width(), size.height()));
  } else {
    return;
  }
  video->show();
  if (bar_) bar_->raise();
}

int CSlideShow::RunMedia() {
  return media_ && media_->Run() ? 1 : 0;
}

int CSlideShow::StopMedia() {
  if (media_) media_->Stop();
  return 0;
}

int CSlideShow::ReleaseMedia() {
  media_.reset();
  return 1;
}

int CSlideShow::GetMediaEvent() {
  return media_ ? media_->TakeEvent() : 0;
}

bool CSlideShow::IsVideoShowing() const {
  return !imageMode_;
}

void CSlideShow::OnGraphEvent() {
  if (closing_) return;
  const int event = GetMediaEvent();
  if (event == 0) return;
  const bool video = media_ && media_->IsVideo();
  if (event == kMediaFailed) {
    foundation::DebugTrace("Slide show medium %s cannot be played\n", MediaFile().c_str());
    if (video)
      OnVideoFailed();
    else
      ReleaseMedia();
    return;
  }
  if (!video) {  // a picture's sound has ended
    StopMedia();
    ReleaseMedia();
    return;
  }
  OnVideoEnded();
}

// The video ended: an automatic show steps on at once (or stops, ending on it).
void CSlideShow::OnVideoEnded() {
  ReleaseMedia();
  if (!autoAdvance) return;
  imageMode_ = true;
  if (nextPos_ == 0) {
    if (repeat) {
      Next();
    } else if (bar_) {
      bar_->StopShow(0);
    } else {
      Pause(0);
    }
    return;
  }
  StartTransition();
}

// A video that cannot be played is shown like a picture: its background for the slide's
// normal wait, then the show goes on.
void CSlideShow::OnVideoFailed() {
  ReleaseMedia();
  imageMode_ = true;
  if (!autoAdvance) return;
  if (atEnd_)
    timers_->StartEnd(delay_);
  else
    StartFreshWait(current_);
}

}  // namespace viewer
