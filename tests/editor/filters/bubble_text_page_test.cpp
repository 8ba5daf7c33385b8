// The "Add Text" group in the assembled editor and the bubble renderer it shares with the
// text-bubble tool: speech and thought bubbles with Chinese text against stored pictures, the
// outline kept inside the mask, the stem's tip, the page's settings document with its "Rect",
// the default font of the user's language, and the bubble drawn into the picture through its
// mask.
#include <QImage>
#include <QTest>
#include <cstdlib>

#include "editor/tools/bubble_text_tool.h"
#include "editor/tools/text_bubble.h"
#include "filter_pages_fixture.h"
#include "test_env.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/slider.h"

namespace editor::test {
namespace {

TextBubble SampleBubble(int style) {
  TextBubble b;
  b.style = style;
  b.stemAngle = 225;
  b.borderWidth = 4;
  b.fontSize = 16;
  b.stemLength = style == TextBubble::kThought ? 3 : 2;
  b.borderColor = RGB(200, 0, 0);
  b.textColor = RGB(0, 0, 160);
  b.fillColor = RGB(255, 255, 220);
  b.fontName = "Noto Sans CJK TC";
  b.text = "你好，世界";
  b.rect = RECT{0, 0, 240, 160};
  return b;
}

QImage PictureOf(const imaging::Dib& dib) {
  const bool grey = dib.GetBitCount() == 8;
  QImage out(dib.GetWidth(), dib.GetHeight(),
             grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
  for (int y = 0; y < dib.GetHeight(); ++y) {
    const BYTE* s = dib.RowFromTop(y);
    uchar* d = out.scanLine(y);
    for (int x = 0; x < dib.GetWidth(); ++x)
      if (grey)
        d[x] = s[x];
      else
        d[3 * x] = s[3 * x + 2], d[3 * x + 1] = s[3 * x + 1], d[3 * x + 2] = s[3 * x];
  }
  return out;
}

// The share of pixels whose channels differ from the stored picture by more than 48.
double DifferentShare(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return 1.0;
  const QImage x = a.convertToFormat(QImage::Format_RGB32),
               y = b.convertToFormat(QImage::Format_RGB32);
  int different = 0;
  for (int row = 0; row < x.height(); ++row)
    for (int col = 0; col < x.width(); ++col) {
      const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
      if (std::abs(qRed(p) - qRed(q)) > 48 || std::abs(qGreen(p) - qGreen(q)) > 48 ||
          std::abs(qBlue(p) - qBlue(q)) > 48)
        ++different;
    }
  return double(different) / double(x.width() * x.height());
}

TEST(BubbleRendererTest, SpeechAndThoughtBubblesMatchTheStoredPictures) {
  // PICORA_WRITE_BUBBLES=1 writes the pictures afresh (after a deliberate change).
  const bool write = std::getenv("PICORA_WRITE_BUBBLES") != nullptr;
  for (const auto& [style, name] : {std::pair(int(TextBubble::kSpeech), "speech"),
                                    std::pair(int(TextBubble::kThought), "thought"),
                                    std::pair(int(TextBubble::kTextOnly), "text")}) {
    SCOPED_TRACE(name);
    const TextBubble bubble = SampleBubble(style);
    const std::unique_ptr<imaging::Dib> colour(RenderTextBubble(bubble, 0));
    const std::unique_ptr<imaging::Dib> mask(RenderTextBubble(bubble, 1));
    ASSERT_NE(colour, nullptr);
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(colour->GetBitCount(), 24);
    EXPECT_EQ(mask->GetBitCount(), 8);
    const auto path = picora::test::DataPath(std::string("editor/bubbles/") + name + ".png");
    if (write) {
      std::filesystem::create_directories(path.parent_path());
      ASSERT_TRUE(PictureOf(*colour).save(QString::fromStdString(path.string())));
    }
    const QImage stored(QString::fromStdString(path.string()));
    ASSERT_FALSE(stored.isNull()) << path;
    // Glyph edges may fall a little differently with another font build.
    EXPECT_LT(DifferentShare(PictureOf(*colour), stored), 0.01);

    // Nothing is drawn outside the mask: the outline lies inside the shape.
    const QImage c = PictureOf(*colour), m = PictureOf(*mask);
    int outside = 0, outline = 0;
    for (int y = 0; y < c.height(); ++y)
      for (int x = 0; x < c.width(); ++x) {
        const QRgb p = c.pixel(x, y);
        if (qGray(m.pixel(x, y)) == 0 && (qRed(p) > 8 || qGreen(p) > 8 || qBlue(p) > 8)) ++outside;
        if (qGray(m.pixel(x, y)) == 255 && qRed(p) > 180 && qGreen(p) < 40 && qBlue(p) < 40)
          ++outline;
      }
    EXPECT_EQ(outside, 0);
    if (style != TextBubble::kTextOnly) {
      EXPECT_GT(outline, 100);
    }
  }
}

TEST(BubbleRendererTest, TheStemAndTheThoughtTrailFollowTheAngle) {
  TextBubble b = SampleBubble(TextBubble::kSpeech);
  b.stemAngle = 0;
  b.stemLength = 2;
  const int w = 240, h = 160, a = (w - w / 8) / 2;
  EXPECT_NEAR(SpeechStemTip(b).x, w / 2 + a, 1);
  EXPECT_EQ(SpeechStemTip(b).y, h / 2);
  b.stemAngle = 90;
  EXPECT_EQ(SpeechStemTip(b).x, w / 2);
  EXPECT_LT(SpeechStemTip(b).y, h / 8);
  b.style = TextBubble::kThought;
  // The bubble moves away from the trail: down for a trail going up.
  EXPECT_EQ(ThoughtBubbleCentre(b).y, h / 2 + (h / 2 - (h - h / 4) / 2));
  // Without a trail the mask holds the ellipse only: the top rows stay clear.
  b.stemLength = 0;
  const std::unique_ptr<imaging::Dib> mask(RenderTextBubble(b, 1));
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(mask->RowFromTop(2)[w / 2], 0);
  // An empty or huge rectangle draws nothing.
  b.rect = RECT{0, 0, 0, 10};
  EXPECT_EQ(RenderTextBubble(b, 0), nullptr);
  b.rect = RECT{0, 0, 200000, 200000};
  EXPECT_EQ(RenderTextBubble(b, 0), nullptr);
}

class BubbleTextPageTest : public FilterPagesTest {};

TEST_F(BubbleTextPageTest, SettingsRoundTripAndTheBubbleIsDrawnThroughItsMask) {
  imaging::Dib* image = Picture("-size 400x300 xc:'rgb(30,60,90)'");
  auto* page = Open<CBubbleTextDlg>("BUBBLETEXT", 0);
  ASSERT_NE(page, nullptr);
  using D = CBubbleTextDlg;
  auto* tool = dynamic_cast<CBubbleTextTool*>(manager->GetTool());
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(page->GetFontSize(), 20);

  // An empty "Rect" places the bubble at (0, 0, 100, 100).
  CommandDocument empty;
  empty.Create(D::kCommand);
  empty.SetStringParameter("Rect", "");
  std::string emptyText;
  empty.Write(&emptyText);
  ASSERT_TRUE(Read(page, emptyText));
  EXPECT_EQ(page->GetRect(), (RECT{0, 0, 100, 100}));

  // A document read and written again: "Rect" is the tool's rectangle as "%d,%d,%d,%d".
  CommandDocument document;
  document.Create(D::kCommand);
  for (const auto& [id, value] :
       {std::pair("Border", 3), std::pair("FontSize", 24), std::pair("Angle", 200),
        std::pair("Bold", 1), std::pair("Italics", 0), std::pair("Underline", 0),
        std::pair("TextStyle", 1), std::pair("BorderColor", 255),
        std::pair("BubbleColor", 16777215), std::pair("TextColor", 0), std::pair("Opacity", 80),
        std::pair("StemLength", 3)})
    document.SetIntParameter(id, value);
  document.SetStringParameter("FontName", "Noto Sans CJK TC");
  document.SetStringParameter("Text", "早安");
  document.SetStringParameter("Rect", "20,30,220,150");
  std::string text;
  document.Write(&text);
  ASSERT_TRUE(Read(page, text));
  EXPECT_EQ(page->GetRect(), (RECT{20, 30, 220, 150}));
  const RECT shown = tool->GetBubbleRect();
  char place[96];
  std::snprintf(place, sizeof place, "%d,%d,%d,%d", int(shown.left), int(shown.top),
                int(shown.right), int(shown.bottom));
  const std::string written = Serialized(page);
  EXPECT_NE(written.find(std::string("<string id=\"Rect\">") + place + "</string>"),
            std::string::npos)
      << written;
  for (const char* part : {"<int id=\"Border\">3</int>", "<int id=\"FontSize\">24</int>",
                           "<int id=\"TextStyle\">1</int>", "<int id=\"Opacity\">80</int>",
                           "<string id=\"Text\">早安</string>"})
    EXPECT_NE(written.find(part), std::string::npos) << part;

  // The preview goes to the tool after the timer; applying blends the bubble through its
  // mask: pixels outside the bubble's rectangle stay as they were.
  page->SchedulePreview();
  EXPECT_TRUE(page->IsPreviewPending());
  ASSERT_TRUE(WaitFor([&] { return !page->IsPreviewPending(); }));
  ASSERT_NE(tool->GetBubble(), nullptr);
  EXPECT_EQ(tool->GetBubble()->text, "早安");
  const auto out = Run(page, image);
  ASSERT_NE(out, nullptr);
  const RECT r = tool->GetBubbleRect();
  for (const POINT corner : {POINT{0, 0}, POINT{399, 0}, POINT{0, 299}, POINT{399, 299}})
    if (corner.x < r.left || corner.x >= r.right || corner.y < r.top || corner.y >= r.bottom) {
      EXPECT_EQ(Bgr(*out, corner.x, corner.y), Bgr(*image, corner.x, corner.y));
    }
  EXPECT_NE(Bgr(*out, (r.left + r.right) / 2, (r.top + r.bottom) / 2),
            Bgr(*image, (r.left + r.right) / 2, (r.top + r.bottom) / 2));

  // Thought bubbles take at most five trail ellipses.
  auto* style = page->GetDlgItem<ui::ComboBox>(D::kStyle);
  ASSERT_NE(style, nullptr);
  auto* stem = page->GetDlgItem<ui::SliderCtrl>(D::kStemLength);
  ASSERT_NE(stem, nullptr);
  stem->SetPos(7);
  page->SendMessage(ui::WM_HSCROLL, 0, 0);
  EXPECT_EQ(page->GetStemLength(), 7);
  style->SetCurSel(2);
  ui::NotifyParent(style, ui::CBN_SELCHANGE);
  EXPECT_EQ(page->GetStemLength(), 5);
  EXPECT_EQ(stem->GetRangeMax(), 5);
}

TEST(BubbleTextDefaultsTest, TheUsersLanguageChoosesCharacterSetAndFace) {
  const struct {
    const char* locale;
    BYTE charset;
    const char* face;
  } cases[] = {{"zh_TW", 136, ""},
               {"zh_HK", 136, ""},
               {"zh_CN", 134, ""},
               {"ja_JP", 128, CBubbleTextDlg::kEastAsianFace},
               {"en_US", 1, CBubbleTextDlg::kLatinFace},
               {"de_DE", 1, CBubbleTextDlg::kLatinFace}};
  for (const auto& c : cases) {
    const auto [charset, face] = CBubbleTextDlg::DefaultFontFor(QLocale(c.locale));
    EXPECT_EQ(charset, c.charset) << c.locale;
    EXPECT_EQ(face, c.face) << c.locale;
  }
}

}  // namespace
}  // namespace editor::test
