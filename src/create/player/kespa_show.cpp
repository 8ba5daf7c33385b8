/*
 * Builds the show that the player runs as a screen saver from the saved picture list and the
 * slide-show settings. Control runs straight through MakeKespaShow: it reads the list, opens the
 * settings, turns each entry whose file still exists into a slide and last copies the looks and
 * timing that hold for the whole show. A slide carries a function instead of pixels, so a picture
 * is decoded when the player asks for it, at the size it asks for.
 */
#include "create/player/kespa_show.h"

#include <QImageReader>
#include <chrono>
#include <filesystem>
#include <random>
#include <vector>

#include "app/settings/slide_show_options.h"
#include "create/slideshow/kespa_data.h"

namespace create {

namespace {

// The picture at `path`, at most `box` large, upright as its EXIF orientation says.
QImage DecodeFile(const std::string& path, QSize box) {
  // The options must be set before read(), which decodes with whatever is set by then. A 4000 x
  // 3000 picture in a 1920 x 1080 box becomes 1440 x 1080; a smaller one keeps its size, and so
  // does one whose size the reader cannot tell beforehand. A file that cannot be decoded gives a
  // null image.
  QImageReader reader(QString::fromStdString(path));
  reader.setAutoTransform(true);
  const QSize size = reader.size();
  if (!box.isEmpty() && size.isValid() &&
      (size.width() > box.width() || size.height() > box.height()))
    reader.setScaledSize(size.scaled(box, Qt::KeepAspectRatio));
  return reader.read();
}

PlayerCaption Caption(const std::string& text, int useBackground, COLORREF background,
                      COLORREF color, int align, const ui::LOGFONT& font) {
  PlayerCaption caption;
  caption.text = text;
  caption.useBackground = useBackground != 0;
  caption.background = background;
  caption.textColor = color;
  caption.align = align;
  caption.font = font;
  return caption;
}

}  // namespace

bool MakeKespaShow(const std::string& dataPath, const std::string& registryRoot, PlayerShow& show,
                   std::string& error) {
  std::vector<KespaEntry> entries;
  if (!ReadKespaData(dataPath, entries)) {
    error = "no screen saver has been set up (" + dataPath + ")";
    return false;
  }
  app::CSlideShowOptions settings(registryRoot, app::kScreenSaverPrefix);
  settings.SetReadOnly();
  std::vector<int> transitions;
  settings.GetTransitions(transitions);
  ui::LOGFONT headerFont, footerFont;
  settings.GetHeaderFont(&headerFont);
  settings.GetFooterFont(&footerFont);
  std::minstd_rand random(
      std::uint32_t(std::chrono::steady_clock::now().time_since_epoch().count()));
  // Cleared only after the list was read, so a failed read leaves the caller's show as it was.
  show = PlayerShow();
  for (const KespaEntry& entry : entries) {
    // With the error code, a path that cannot be examined is skipped like a missing one instead of
    // throwing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(entry.path, ec)) continue;
    PlayerSlide slide;
    // The path is copied into the function because `entries` is gone by the time the player calls
    // it.
    slide.picture = [path = entry.path](QSize box) { return DecodeFile(path, box); };
    slide.header = Caption(entry.header, settings.useHeaderBG, settings.headerBGColor,
                           settings.headerFontColor, settings.headerAlign, headerFont);
    slide.footer = Caption(entry.footer, settings.useFooterBG, settings.footerBGColor,
                           settings.footerFontColor, settings.footerAlign, footerFont);
    // One of the chosen transitions for each slide; none when none is chosen.
    slide.transition =
        transitions.empty() ? -1 : transitions[std::size_t(random() % transitions.size())];
    show.slides.push_back(std::move(slide));
  }
  if (show.slides.empty()) {
    error = "none of the screen saver's pictures is there any more";
    return false;
  }
  show.background = settings.bgColor;
  // Seconds become milliseconds, 3 giving 3000; a negative delay counts as 0.
  show.delayMs = std::max(settings.delay, 0) * 1000;
  show.transitionQuality = settings.cacheSize;
  show.stretchImages = settings.stretchImages != 0;
  show.repeat = true;
  show.screenSaver = true;
  show.withSound = false;
  return true;
}

}  // namespace create
