#pragma once
// One slide of the slide show: a page of an image file, a video file, a picture lent by the
// caller through CImageSrc, or a picture a caller decodes itself (the slide-show player's
// packaged JPEGs). It knows its background, its header, footer and caption texts, the
// transitions that may follow it and where its sound is, and draws itself at any size.
#include <QImage>
#include <QRect>
#include <QSize>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/wintypes.h"
#include "ui/logfont.h"

class QPainter;

namespace plugins {
class Image;
}

namespace viewer {

// Lends a slide a picture the source owns; the slide gives it back after each use.
class CImageSrc {
 public:
  virtual ~CImageSrc() = default;
  virtual plugins::Image* GetImage() = 0;
  virtual void ReleaseImage(plugins::Image* image) = 0;
};

class CSlideShowItem {
 public:
  explicit CSlideShowItem(std::string path);
  explicit CSlideShowItem(CImageSrc* source);
  // The picture comes from `picture`, asked for a picture at most the slide's size.
  using PictureSource = std::function<QImage(QSize box)>;
  explicit CSlideShowItem(PictureSource picture);
  CSlideShowItem(const CSlideShowItem&) = delete;
  CSlideShowItem& operator=(const CSlideShowItem&) = delete;
  ~CSlideShowItem();

  void SetHeader(const std::string& text, bool useBackground, COLORREF background, int align);
  void SetHeaderFont(const ui::LOGFONT& font, COLORREF textColor);
  void SetFooter(const std::string& text, bool useBackground, COLORREF background, int align);
  void SetFooterFont(const ui::LOGFONT& font, COLORREF textColor);
  // The slide's own caption, drawn above the footer.
  void SetCaption(const std::string& text, bool useBackground, COLORREF background, int align);
  void SetCaptionFont(const ui::LOGFONT& font, COLORREF textColor);

  void SetTransition(int index);
  void SetTransitions(const std::vector<int>& list, int start);
  int PeekTransition() const;
  // The show seeds one generator for all its slides, so slides prepared in the same second
  // do not all start at the same entry of their lists.
  int NextTransition(std::minstd_rand& random);

  // Draws the slide into `rect` (origin at 0, 0); the decoded picture stays cached until
  // ReleaseImage. Safe on a worker thread while no other thread uses this slide.
  int Render(const QRect& rect, QPainter& dc, bool stretch);
  int ReleaseImage();
  // The sound that goes with the slide: the file SetAudioFile named, else its embedded audio
  // extracted into a private temporary file (removed with the slide), else a side-car
  // "<name>.wav", else empty.
  std::string GetAudioFile();
  // The slide's sound is this file (the caller's: never removed here).
  void SetAudioFile(const std::string& path);

  const std::string& GetPath() const { return path_; }
  const std::string& GetHeaderText() const { return header_.text; }
  const std::string& GetFooterText() const { return footer_.text; }
  const std::string& GetCaptionText() const { return caption_.text; }

  static QSize FitSize(int areaWidth, int areaHeight, int width, int height);
  // The picture's place in `area`: reduced to fit when larger, then centred.
  static QRect CenterRect(const QRect& area, QSize size);

  bool isImage = true;
  COLORREF background;
  int pageIndex = 0;
  double gamma = 1.0;

 private:
  struct Caption {
    std::string text;
    bool useBackground = false;
    COLORREF background;
    COLORREF textColor;
    int align = 0;  // 0 left, 1 centre, 2 right
    ui::LOGFONT font;
    void SetText(const std::string& value, bool withBackground, COLORREF backColor, int alignment) {
      text = value;
      useBackground = withBackground;
      background = backColor;
      align = alignment;
    }
    void SetFont(const ui::LOGFONT& value, COLORREF color) {
      font = value;
      textColor = color;
    }
  };
  plugins::Image* TakeImage();
  void GiveBack(plugins::Image* image);
  bool DecodeInto(plugins::Image* image, const QRect& rect);
  // Draws the text hanging from the top of `rect` (a header), or ending at `bottom`; answers
  // the top of the text's box.
  static int DrawCaption(QPainter& dc, const QRect& rect, const Caption& caption, bool fromTop,
                         int bottom);
  void DrawPicture(QPainter& dc, const QRect& rect, bool stretch);

  std::string path_;
  CImageSrc* source_ = nullptr;
  PictureSource pictureSource_;
  plugins::Image* image_ = nullptr;
  QImage picture_;  // from pictureSource_, kept until ReleaseImage
  std::string audioFile_;
  bool deleteAudioFile_ = false;
  bool audioLooked_ = false;
  Caption header_;
  Caption footer_;
  Caption caption_;
  std::vector<int> transitions_;
  int cursor_ = -1;
};

}  // namespace viewer
