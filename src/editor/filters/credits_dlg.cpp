/*
 * Scrolls a fixed list of credit lines upwards, one pixel row per timer tick. The dialog owns the
 * timer and the place in the list; each tick fetches the next line if it is due, counts the rows
 * shown so far and passes both to the area widget. The area shifts its off-screen picture up,
 * draws the new bottom row and asks for a repaint. A picture line holds the list still until its
 * last row is out, and the list starts again at its end.
 */
#include "editor/filters/credits_dlg.h"

#include <QFont>
#include <QPainter>
#include <cstdio>
#include <cstring>

#include "resources/strings.h"
#include "ui/dialog_template.h"
#include "ui/message_box.h"

namespace editor {

namespace {

constexpr const char* kAreaClass = "CreditsArea";
constexpr UINT kIdsCaption = 28183;
// 185 x 59 dialog units.
constexpr int kAreaWidth = 278;
constexpr int kAreaHeight = 96;

// The last character of an entry is its style and is never drawn: "\n" heading, "\t" and "\r"
// bold colours, "\b" a picture by name, anything else plain white.
constexpr const char* kLines[CCredits::kLineCount] = {
    "Picora\n",
    "",
    "影像效果\t",
    "",
    "Picora 影像小組 ",
    "Picora 介面小組 ",
    "Picora 測試小組 ",
    "",
    "感謝使用\r",
    "",
    "",
    "",
};

struct LineStyle {
  int pixels;
  bool bold;
  bool underline;
  QColor colour;
};

// An empty entry takes the default style, so a blank line still scrolls by 15 rows. The pixel size
// is also the line's length in ticks and must stay above zero, since OnTick divides by it.
LineStyle StyleOf(const std::string& line) {
  const char last = line.empty() ? '\0' : line.back();
  switch (last) {
    case '\n':
      return {21, true, true, Qt::red};
    case '\t':
      return {17, true, false, Qt::cyan};
    case '\r':
      return {19, true, false, Qt::yellow};
    default:
      return {15, false, false, Qt::white};
  }
}

ui::DialogTemplate CreditsTemplate() {
  if (!ui::IsControlClassRegistered(kAreaClass))
    ui::RegisterControlClass(kAreaClass, [](QWidget* parent, const ui::ControlTemplate&) {
      return static_cast<QWidget*>(new CCreditsArea(parent));
    });
  using namespace ui::tpl;
  return Template(CCredits::kTemplateId, resources::LoadString(kIdsCaption))
      .Row(Custom(CCredits::kArea, kAreaClass))
      .Buttons({ui::IDOK});
}

}  // namespace

// ---- the scrolling area -----------------------------------------------------------------------

CCreditsArea::CCreditsArea(QWidget* parent) : QWidget(parent) {
  setFixedSize(kAreaWidth, kAreaHeight);
  setAttribute(Qt::WA_OpaquePaintEvent);
  picture = QImage(kAreaWidth, kAreaHeight, QImage::Format_RGB32);
  picture.fill(Qt::black);
}

void CCreditsArea::resizeEvent(QResizeEvent* /*event*/) {
  if (picture.size() == size()) return;
  picture = QImage(size(), QImage::Format_RGB32);
  picture.fill(Qt::black);
}

bool CCreditsArea::StartBitmap(const std::string& name) {
  bitmap = QImage(QString::fromStdString(":/" + name));
  return !bitmap.isNull();
}

void CCreditsArea::Step(const std::string& line, int revealed) {
  const int w = picture.width(), h = picture.height();
  if (w <= 0 || h <= 0) return;
  const qsizetype row = picture.bytesPerLine();
  // Source and destination overlap, hence memmove. The h - 1 lower rows move up by one, which
  // leaves the old bottom row in place, so it is blacked out before anything is drawn.
  std::memmove(picture.bits(), picture.bits() + row, std::size_t(row) * std::size_t(h - 1));
  QPainter painter(&picture);
  painter.fillRect(0, h - 1, w, 1, Qt::black);
  painter.setClipRect(0, h - 1, w, 1);
  if (!bitmap.isNull()) {
    const int y = revealed - 1;
    if (y >= 0 && y < bitmap.height())
      painter.drawImage(QPoint((w - bitmap.width()) / 2, h - 1), bitmap,
                        QRect(0, y, bitmap.width(), 1));
  } else if (line.size() > 1) {
    const LineStyle style = StyleOf(line);
    QFont font("Liberation Sans");
    font.setPixelSize(style.pixels);
    font.setBold(style.bold);
    font.setWeight(style.bold ? QFont::Bold : QFont::Light);
    font.setUnderline(style.underline);
    painter.setFont(font);
    painter.setPen(style.colour);
    // The style takes exactly one byte of the UTF-8 text, so a plain entry that ends in a Chinese
    // character needs its trailing space; without it the cut would split that character.
    const QString text = QString::fromStdString(line.substr(0, line.size() - 1));
    // The whole line is drawn each time but clipped to the bottom row. With h = 96, revealed = 1
    // puts the top at 95 and shows row 0; revealed = 21 puts it at 75 and shows row 20.
    painter.drawText(QRect(0, h - revealed, w, style.pixels),
                     Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, text);
  }
  painter.end();
  update();
}

void CCreditsArea::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.drawImage(0, 0, picture);
}

// ---- the window -------------------------------------------------------------------------------

CCredits::CCredits(QWidget* parent) : ui::Dialog(CreditsTemplate(), parent) {
  timer.setInterval(kPeriodMs);
  QObject::connect(&timer, &QTimer::timeout, this, [this] { OnTick(); });
}

CCredits::~CCredits() {
  timer.stop();
}

const char* const* CCredits::Lines() {
  return kLines;
}

int CCredits::LineHeightOf(const std::string& line) {
  return StyleOf(line).pixels;
}

CCreditsArea* CCredits::GetArea() const {
  return dynamic_cast<CCreditsArea*>(GetDlgItem(kArea));
}

bool CCredits::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  lineHeight = 15;
  ticks = 1;
  nextLine = 0;
  revealed = 0;
  timer.start();
  return true;
}

void CCredits::OnTick() {
  CCreditsArea* area = GetArea();
  if (!area) return;
  if (!area->ShowingBitmap()) {
    // A line is due when the count reaches a multiple of lineHeight. After a 21-pixel heading is
    // fetched, counts 1 to 20 show its rows 2 to 21, and count 21 fetches the next line, whose
    // first row goes out in the same call.
    const int old = ticks++;
    if (old % lineHeight == 0) {
      ticks = 1;
      current = kLines[nextLine];
      nextLine = (nextLine + 1) % kLineCount;
      revealed = 0;
      if (!current.empty() && current.back() == '\b') {
        const std::string name = current.substr(0, current.size() - 1);
        if (!area->StartBitmap(name)) {
          // Stopped first, so that no tick can arrive while the message box is open.
          timer.stop();
          char text[512];
          std::snprintf(text, sizeof(text),
                        "Could not find bitmap resource \"%s\". Be sure to assign the bitmap a "
                        "QUOTED resource name",
                        name.substr(0, 200).c_str());
          ui::MessageBox(this, text);
          return;
        }
      } else {
        lineHeight = LineHeightOf(current);
      }
    }
  }
  ++revealed;
  area->Step(current, revealed);
  if (area->ShowingBitmap() && revealed >= area->BitmapHeight()) {
    // The cleared line gives black rows until ticks, still 1 from the fetch, reaches the
    // lineHeight left by the line before the picture; at 15 that makes 14 blank rows.
    area->StopBitmap();
    current.clear();
  }
}

void CCredits::OnOK() {
  timer.stop();
  EndDialog(ui::IDOK);
}

void CCredits::OnCancel() {
  timer.stop();
  EndDialog(ui::IDCANCEL);
}

}  // namespace editor
