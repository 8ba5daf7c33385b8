#pragma once
// One slide of the slide show: a page of an image file, a video file, or a picture lent by
// the caller through CImageSrc. It knows its background, its header and footer captions, the
// transitions that may follow it and where its sound is, and draws itself at any size.
#include <QRect>
#include <QSize>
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
  CSlideShowItem(const CSlideShowItem&) = delete;
  CSlideShowItem& operator=(const CSlideShowItem&) = delete;
  ~CSlideShowItem();

  void SetHeader(const std::string& text, bool useBackground, COLORREF background, int align);
  void SetHeaderFont(const ui::LOGFONT& font, COLORREF textColor);
  void SetFooter(const std::string& text, bool useBackground, COLORREF background, int align);
  void SetFooterFont(const ui::LOGFONT& font, COLORREF textColor);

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
  // The sound that goes with the slide: its embedded audio extracted into a private
  // temporary file (removed with the slide), or a side-car "<name>.wav", or empty.
  std::string GetAudioFile();

  const std::string& GetPath() const { return path_; }
  const std::string& GetHeaderText() const { return header_.text; }
  const std::string& GetFooterText() const { return footer_.text; }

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
  };
  plugins::Image* TakeImage();
  void GiveBack(plugins::Image* image);
  bool DecodeInto(plugins::Image* image, const QRect& rect);
  static void DrawCaption(QPainter& dc, const QRect& rect, const Caption& caption, bool footer);

  std::string path_;
  CImageSrc* source_ = nullptr;
  plugins::Image* image_ = nullptr;
  std::string audioFile_;
  bool deleteAudioFile_ = false;
  bool audioLooked_ = false;
  Caption header_;
  Caption footer_;
  std::vector<int> transitions_;
  int cursor_ = -1;
};

}  // namespace viewer
