/*
 * Paints a slide in layers: background, then the picture, then header, footer and caption. The
 * picture is fetched at the first Render and kept, so later calls reuse it until ReleaseImage,
 * even if the rectangle, pageIndex or gamma has changed since. Pictures come by three routes fixed
 * at construction: a caller's function giving a QImage, a lender, or an image opened from the
 * path. Sound lookup shares the cached image where there is one. Nothing here locks, so calls on
 * one slide must not overlap.
 */
#include "viewer/slideshow/slide_show_item.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "foundation/util/path_helpers.h"
#include "imaging/dib.h"
#include "platform/folders.h"
#include "plugins/image/decode_params.h"
#include "plugins/image/image.h"
#include "ui/draw.h"

namespace viewer {

namespace {

// Any value but 1 or 2 aligns left. No vertical flag is set here, since DrawCaption measures with
// these flags first and adds top or bottom only when drawing.
int TextFlags(int align) {
  const int horizontal = align == 1   ? Qt::AlignHCenter
                         : align == 2 ? Qt::AlignRight
                                      : Qt::AlignLeft;
  return horizontal | Qt::TextWordWrap;
}

}  // namespace

CSlideShowItem::CSlideShowItem(std::string path)
    : background(ui::GetSysColor(ui::COLOR_WINDOW)), path_(std::move(path)) {
  // Caption gives its two colours no initial value, so they are set here for texts that never get
  // a font or background. The other constructors delegate to this one and rely on it.
  for (Caption* c : {&header_, &footer_, &caption_}) {
    c->background = ui::GetSysColor(ui::COLOR_WINDOW);
    c->textColor = ui::GetSysColor(ui::COLOR_WINDOWTEXT);
  }
}

CSlideShowItem::CSlideShowItem(CImageSrc* source) : CSlideShowItem(std::string()) {
  // Not owned, but it must outlive the slide: the destructor may still hand a picture back to it.
  source_ = source;
}

CSlideShowItem::CSlideShowItem(PictureSource picture) : CSlideShowItem(std::string()) {
  pictureSource_ = std::move(picture);
}

CSlideShowItem::~CSlideShowItem() {
  ReleaseImage();
  if (deleteAudioFile_ && !audioFile_.empty()) {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove(audioFile_, ec);
  }
}

// ---------------------------------------------------------------- captions

void CSlideShowItem::SetHeader(const std::string& text, bool useBackground, COLORREF bg,
                               int align) {
  header_.SetText(text, useBackground, bg, align);
}

void CSlideShowItem::SetHeaderFont(const ui::LOGFONT& font, COLORREF textColor) {
  header_.SetFont(font, textColor);
}

void CSlideShowItem::SetFooter(const std::string& text, bool useBackground, COLORREF bg,
                               int align) {
  footer_.SetText(text, useBackground, bg, align);
}

void CSlideShowItem::SetFooterFont(const ui::LOGFONT& font, COLORREF textColor) {
  footer_.SetFont(font, textColor);
}

void CSlideShowItem::SetCaption(const std::string& text, bool useBackground, COLORREF bg,
                                int align) {
  caption_.SetText(text, useBackground, bg, align);
}

void CSlideShowItem::SetCaptionFont(const ui::LOGFONT& font, COLORREF textColor) {
  caption_.SetFont(font, textColor);
}

// ---------------------------------------------------------------- transitions

void CSlideShowItem::SetTransition(int index) {
  transitions_.assign(1, index);
  cursor_ = -1;
}

void CSlideShowItem::SetTransitions(const std::vector<int>& list, int start) {
  transitions_ = list;
  // A start outside the list, or an empty list, leaves -1, which makes NextTransition begin at a
  // random entry.
  cursor_ = start >= 0 && start < int(list.size()) ? start : -1;
}

// Looks without moving the cursor. While no entry has been picked it answers the first one, which
// need not be what NextTransition then draws.
int CSlideShowItem::PeekTransition() const {
  if (transitions_.empty()) return -1;
  if (transitions_.size() == 1) return transitions_[0];
  return transitions_[std::size_t(std::max(cursor_, 0))];
}

// Steps first, then answers, wrapping at the end: with the list 4, 7, 9 and start 1,
// PeekTransition gives 7 and the next calls here give 9, 4, 7. A list of one entry leaves the
// generator untouched.
int CSlideShowItem::NextTransition(std::minstd_rand& random) {
  if (transitions_.empty()) return -1;
  if (transitions_.size() == 1) return transitions_[0];
  const int size = int(transitions_.size());
  cursor_ = cursor_ < 0 ? int(random() % unsigned(size)) : (cursor_ + 1) % size;
  return transitions_[std::size_t(cursor_)];
}

// ---------------------------------------------------------------- geometry

QSize CSlideShowItem::FitSize(int areaWidth, int areaHeight, int width, int height) {
  if (width <= 0 || height <= 0) return {std::max(1, width), std::max(1, height)};
  const double fx = areaWidth == 0 ? 1.0 : double(areaWidth) / width;
  const double fy = areaHeight == 0 ? 1.0 : double(areaHeight) / height;
  // The tighter side decides: 1600 x 900 in an area of 800 x 600 gives factors 0.5 and 0.67, so
  // the result is 800 x 450. An area side of 0 counts as factor 1. The floor of 1 below keeps very
  // thin pictures visible: 2000 x 1 becomes 800 x 1, not 800 x 0.
  const double factor = std::min(fx, fy);
  return {std::max(1, int(std::floor(width * factor + 0.5))),
          std::max(1, int(std::floor(height * factor + 0.5)))};
}

QRect CSlideShowItem::CenterRect(const QRect& area, QSize size) {
  if (size.width() > area.width() || size.height() > area.height())
    size = FitSize(area.width(), area.height(), size.width(), size.height());
  // An 800 x 450 picture in an 800 x 600 area starts 75 pixels down. An odd leftover pixel falls
  // to the right or below.
  return {area.left() + (area.width() - size.width()) / 2,
          area.top() + (area.height() - size.height()) / 2, size.width(), size.height()};
}

// ---------------------------------------------------------------- drawing

plugins::Image* CSlideShowItem::TakeImage() {
  if (source_) return source_->GetImage();
  return new plugins::Image(path_.c_str());
}

// Mirrors TakeImage: a lent picture must go back to its lender, and only one opened here may be
// deleted.
void CSlideShowItem::GiveBack(plugins::Image* image) {
  if (!image) return;
  if (source_)
    source_->ReleaseImage(image);
  else
    delete image;
}

bool CSlideShowItem::DecodeInto(plugins::Image* image, const QRect& rect) {
  if (!image) return false;
  image->SetCurrentPage(pageIndex);
  plugins::DecodeParams params;
  params.width = rect.width();
  params.height = rect.height();
  params.bitsPerPixel = 24;
  params.gamma = gamma;
  return image->DecodePage(params);
}

int CSlideShowItem::Render(const QRect& rect, QPainter& dc, bool stretch) {
  dc.fillRect(rect, ui::ToQColor(background));
  // A video slide gets its background only, with no texts.
  if (!isImage) return 1;
  DrawPicture(dc, rect, stretch);
  if (!header_.text.empty()) DrawCaption(dc, rect, header_, true, 0);
  // The footer's last line ends 50 pixels above the bottom edge (room for the play bar); the
  // caption stands on the footer, or in its place.
  int bottom = rect.bottom() + 1 - 50;
  // In a slide 600 high the footer ends at 550; if it is 20 high, its top, 530, becomes the line
  // where the caption ends.
  if (!footer_.text.empty()) bottom = DrawCaption(dc, rect, footer_, false, bottom);
  if (!caption_.text.empty()) DrawCaption(dc, rect, caption_, false, bottom);
  return 1;
}

void CSlideShowItem::DrawPicture(QPainter& dc, const QRect& rect, bool stretch) {
  if (pictureSource_) {
    if (picture_.isNull()) picture_ = pictureSource_(rect.size());
    // A null picture is not remembered as a failure, so the next Render asks again.
    if (picture_.isNull()) return;
    QSize size = picture_.size();
    if (stretch) size = FitSize(rect.width(), rect.height(), size.width(), size.height());
    const QRect place = CenterRect(rect, size);
    dc.save();
    dc.setRenderHint(QPainter::SmoothPixmapTransform, place.size() != picture_.size());
    dc.drawImage(place, picture_);
    dc.restore();
    return;
  }
  if (!image_) {
    image_ = TakeImage();
    if (image_ && !DecodeInto(image_, rect)) {
      // Clearing the pointer after giving the image back stops ReleaseImage from returning it
      // twice, and lets the next Render try again.
      GiveBack(image_);
      image_ = nullptr;
    }
  }
  // A Dib over the page's bitmap: the decoder keeps either a bitmap or a Dib of its own.
  imaging::Dib copy;
  const imaging::Dib* dib = image_ ? image_->GetPageDib() : nullptr;
  if ((!dib || dib->IsEmpty()) && image_ && image_->GetPageBitmap()) {
    // `copy` is declared outside this block because `dib` points at it until the drawing below is
    // done.
    copy.FromBitmap(image_->GetPageBitmap());
    dib = &copy;
  }
  if (dib && !dib->IsEmpty()) {
    QSize size(dib->GetWidth(), dib->GetHeight());
    if (stretch) size = FitSize(rect.width(), rect.height(), size.width(), size.height());
    const QRect place = CenterRect(rect, size);
    // QRect's right and bottom are the last pixels inside, while RECT's lie one past them, hence
    // the + 1.
    dib->Draw(&dc, RECT{place.left(), place.top(), place.right() + 1, place.bottom() + 1},
              imaging::BLACKONWHITE);
  }
}

// A header hangs from the top edge; the other texts end at `bottom`. All wrap within the width
// less 10 pixels a side.
int CSlideShowItem::DrawCaption(QPainter& dc, const QRect& rect, const Caption& caption,
                                bool fromTop, int bottom) {
  dc.save();
  dc.setFont(ui::FontFromLogFont(caption.font));
  const int flags = TextFlags(caption.align);
  const QString text = QString::fromStdString(caption.text);
  const QRect column(rect.left() + 10, rect.top(), std::max(1, rect.width() - 20),
                     std::max(1, rect.height()));
  // The wrapped height has to be known before placing the box, as footer and caption grow upwards
  // from `bottom`.
  const int height = dc.boundingRect(column, flags, text).height();
  const QRect box = fromTop ? QRect(column.left(), rect.top(), column.width(), height)
                            : QRect(column.left(), bottom - height, column.width(), height);
  // Fills just the area the text takes up, not the full column, so a short line gets a short
  // patch.
  if (caption.useBackground)
    dc.fillRect(dc.boundingRect(box, flags, text), ui::ToQColor(caption.background));
  dc.setPen(ui::ToQColor(caption.textColor));
  dc.drawText(box, flags | (fromTop ? Qt::AlignTop : Qt::AlignBottom), text);
  dc.restore();
  return box.top();
}

int CSlideShowItem::ReleaseImage() {
  GiveBack(image_);
  image_ = nullptr;
  picture_ = QImage();
  return 1;
}

// ---------------------------------------------------------------- sound

void CSlideShowItem::SetAudioFile(const std::string& path) {
  if (deleteAudioFile_ && !audioFile_.empty()) {
    std::error_code ec;
    std::filesystem::remove(audioFile_, ec);
  }
  audioFile_ = path;
  // The new file belongs to the caller; a flag left over from an extracted file would get it
  // deleted.
  deleteAudioFile_ = false;
}

std::string CSlideShowItem::GetAudioFile() {
  // A slide with a picture function has no image to open, so it must leave before TakeImage.
  if (!audioFile_.empty() || pictureSource_) return audioFile_;
  plugins::Image* image = image_ ? image_ : TakeImage();
  // The image cached for drawing has to stay; only one taken just for this lookup is given back.
  const bool borrowed = image == image_;
  if (image && image->HasAudio()) {
    audioFile_ = platform::MakeTempFile("Zav", ".wav");
    if (!audioFile_.empty() && !image->ExtractAudio(audioFile_.c_str())) {
      std::error_code ec;
      std::filesystem::remove(audioFile_, ec);
      audioFile_.clear();
    }
    // Set only when extraction succeeded, so the destructor removes just the temporary file made
    // here.
    deleteAudioFile_ = !audioFile_.empty();
    if (!borrowed) GiveBack(image);
    return audioFile_;
  }
  if (!borrowed) GiveBack(image);
  std::error_code ec;
  if (path_.empty() || !std::filesystem::exists(path_, ec)) return {};
  const std::string sideCar = foundation::ReplaceExtension(path_, "wav");
  if (!std::filesystem::exists(sideCar, ec)) return {};
  audioFile_ = sideCar;
  // A side-car is the user's own file, so it must survive the slide.
  deleteAudioFile_ = false;
  return audioFile_;
}

}  // namespace viewer
