// The header and footer overlays in a real viewer window over a real catalog: a template
// expanded for an EXIF-stamped JPEG (exiv2) and drawn at its alignment in its colours, a box
// too large to draw, the settings through their dialog and the registry, the switch of both,
// and the two sets beside the slide show's own settings.
#include "viewer/text_overlays.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/settings/slide_show_options.h"
#include "browse/metadata_manager.h"
#include "browse/metadata_utility.h"
#include "foundation/registry/reg_key.h"
#include "platform/utf8.h"
#include "test_env.h"
#include "ui/common_dialogs.h"
#include "ui/controls/buttons.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/edit.h"
#include "ui/draw.h"
#include "ui/font_dialog.h"
#include "viewer/text_overlays_dlg.h"
#include "viewer/viewer_frame_tables.h"
#include "viewer/vimage_view.h"
#include "viewer_window_fixture.h"

namespace {

using namespace viewer_test;
using viewer::CTextOverlay;
using viewer::CTextOverlaySettings;
namespace fs = std::filesystem;

// The picture, text and box colours lie far apart, so a pixel that Near matches to one of them
// can't be taken for another, even after the JPEG has altered the green a little.
const QColor kPicture(40, 160, 60);
const COLORREF kRed = RGB(230, 20, 20);
const COLORREF kBlue = RGB(20, 20, 230);
const COLORREF kWhite = RGB(255, 255, 255);

// Pixels of the view's picture inside `box` near `colour`.
int CountNear(const QImage& shot, const QRect& box, const QColor& colour) {
  // QRect's right() and bottom() are the last column and row inside the box, hence the <= in both
  // loops. An empty box has right() below left() and counts 0. The box must lie inside the
  // picture, as pixelColor has no valid colour outside it.
  int n = 0;
  for (int y = box.top(); y <= box.bottom(); ++y)
    for (int x = box.left(); x <= box.right(); ++x)
      if (Near(shot.pixelColor(x, y), colour)) ++n;
  return n;
}

// Gives each test a temporary folder holding one 640 x 480 JPEG. The settings go through the
// registry under Key(), the root the viewer reads too, so a set saved there before Show() is the
// one the new window draws.
class TextOverlaysTest : public ViewerWindowFixture {
 protected:
  void SetUp() override {
    // The base comes first: Key() and NameToken() read its options and hub. A failed ASSERT below
    // ends SetUp with a fatal failure, and googletest then leaves the test body out.
    ViewerWindowFixture::SetUp();
    folder = picora::test::MakeTempDir("overlays");
    photo = folder / "stamped.jpg";
    ASSERT_TRUE(Convert("-size 640x480 xc:" + Rgb(kPicture) + " '" + photo.string() + "'"));
    ASSERT_EQ(std::system(("exiv2 -M'set Exif.Image.Model PicoraCam' '" + photo.string() +
                           "' >/dev/null 2>&1")
                              .c_str()),
              0);
  }
  std::string Key() const { return options->GetKeyPath(); }
  // The token of the file-name field as the field picker builds it.
  std::string NameToken() const {
    // Without a metadata manager the token is an empty string. Expanding that would prove nothing,
    // which is why the drawing test asserts that the token isn't empty before using it.
    const CMetadataManager* manager = MetadataManagerOf(hub.get());
    return manager ? CMetadataUtility::BuildTemplateToken(*manager, 1, 4) : std::string();
  }
  Viewer* Show() {
    Viewer* viewer = MakeViewer();
    // The checks here are EXPECT because ASSERT returns without a value and won't compile in a
    // function that returns a pointer. After a failure the viewer is still handed back.
    EXPECT_TRUE(viewer->SetItems(Items({photo}), 0, false, true));
    EXPECT_TRUE(Decoded(viewer));
    viewer->UpdateOverlays();
    QApplication::processEvents();
    return viewer;
  }
  static viewer::VImageView* View(Viewer* viewer) {
    // Null when the viewer's current view is of another class, so a caller has to check the result
    // before drawing from it.
    return dynamic_cast<viewer::VImageView*>(viewer->GetView());
  }

  fs::path folder, photo;
};

TEST_F(TextOverlaysTest, AFreshSetIsOffEmptyAndCentredInTheMenuFont) {
  CTextOverlaySettings set;
  // Load reports 1 although nothing has been stored yet: missing values leave the defaults and
  // don't count as a failure.
  ASSERT_EQ(set.Load(Key(), viewer::kViewerCaptionSet), 1);
  for (const CTextOverlay* o : {&set.header, &set.footer}) {
    EXPECT_EQ(o->enabled, 0);
    EXPECT_TRUE(o->text.empty());
    EXPECT_EQ(o->horzPos, CTextOverlay::kCentre);
    EXPECT_EQ(o->showBackground, 1);
    // The face names alone are compared here, not the whole font records.
    EXPECT_EQ(ui::GetFaceName(o->font), ui::GetFaceName(CTextOverlay::DefaultFont()));
  }
  EXPECT_FALSE(set.IsAnyShown());
}

TEST_F(TextOverlaysTest, HeaderAndFooterAreDrawnExpandedAtTheirPlaces) {
  const std::string token = NameToken();
  ASSERT_FALSE(token.empty());
  CTextOverlaySettings set;
  set.Load(Key(), viewer::kViewerCaptionSet);
  set.header.text = token;
  set.header.enabled = 1;
  set.header.color = kRed;
  set.header.backColor = kWhite;
  set.header.horzPos = CTextOverlay::kLeft;
  // The unknown token sits between "Picora " and "footer". It must vanish without taking the space
  // before it or the text after it, giving "Picora footer".
  set.footer.text = "Picora <Nowhere:Nothing>footer";
  set.footer.enabled = 1;
  set.footer.color = kBlue;
  set.footer.backColor = kWhite;
  set.footer.horzPos = CTextOverlay::kRight;
  ASSERT_EQ(set.Save(Key(), viewer::kViewerCaptionSet), 1);

  // The expansion: the file's name; an unknown token gives nothing.
  CTextOverlaySettings expanded = set;
  // Expand overwrites the texts in place, so it runs on a copy and `set` keeps its templates.
  expanded.Expand(hub->GetItem(photo.string()));
  EXPECT_EQ(expanded.header.text, "stamped.jpg");
  EXPECT_EQ(expanded.footer.text, "Picora footer");

  Viewer* viewer = Show();
  viewer::VImageView* view = View(viewer);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->GetOverlays().header.text, "stamped.jpg");
  // The grab paints the view, so the rectangles read after it belong to the same painting as the
  // pixels examined below.
  const QImage shot = view->grab().toImage();
  const QRect header = view->GetHeaderRect();
  const QRect footer = view->GetFooterRect();
  ASSERT_FALSE(header.isEmpty());
  ASSERT_FALSE(footer.isEmpty());
  // Left at the top; right at the bottom, flush with the view's edges.
  EXPECT_EQ(header.topLeft(), QPoint(0, 0));
  // QRect::right() is left + width - 1, so a box flush with the edge of a view 500 wide ends at
  // 499.
  EXPECT_EQ(footer.right(), view->width() - 1);
  EXPECT_EQ(footer.bottom(), view->height() - 1);
  // Shrinking the box by 4 on each side keeps its border zone out of the count. Text pixels are
  // smoothed at their edges, so the test asks for more than 5 near the text colour and not for an
  // exact number.
  EXPECT_GT(CountNear(shot, header.adjusted(4, 4, -4, -4), ui::ToQColor(kRed)), 5);
  EXPECT_GT(CountNear(shot, footer.adjusted(4, 4, -4, -4), ui::ToQColor(kBlue)), 5);
  // More white pixels than two full rows of the box, such as over 160 for a box 80 wide, show a
  // filled background and not stray light pixels.
  EXPECT_GT(CountNear(shot, header, ui::ToQColor(kWhite)), header.width() * 2);
  EXPECT_EQ(CountNear(shot, footer, ui::ToQColor(kRed)), 0);
  // Outside the boxes the picture shows.
  EXPECT_TRUE(Near(shot.pixelColor(view->width() / 2, view->height() / 2), kPicture));

  // A scroll leaves the overlays where they are.
  viewer->SendCommand(viewer::VIEWER_ZOOM_100);
  // At 3.0 the 640 x 480 picture is 1920 x 1440, which gives the scroll below something to move in
  // a smaller view.
  view->SetZoom(3.0);
  QApplication::processEvents();
  view->ScrollBy(37, 23);
  QApplication::processEvents();
  const QImage scrolled = view->grab().toImage();
  // The box is anchored to the view and not to the picture: after moving by 37 and 23 it must
  // still start at the view's corner.
  EXPECT_EQ(view->GetHeaderRect().topLeft(), QPoint(0, 0));
  EXPECT_GT(CountNear(scrolled, view->GetHeaderRect().adjusted(4, 4, -4, -4), ui::ToQColor(kRed)),
            5);

  // Ctrl+A's command switches both off, and on again.
  EXPECT_EQ(Checked(viewer, viewer::VIEWER_SHOWCAPTIONS), 1);
  viewer->SendCommand(viewer::VIEWER_SHOWCAPTIONS);
  QApplication::processEvents();
  EXPECT_EQ(Checked(viewer, viewer::VIEWER_SHOWCAPTIONS), 0);
  // This picture is thrown away; the grab is made for the paint it causes, after which the
  // header's rectangle reflects the switched-off state.
  view->grab();
  EXPECT_TRUE(view->GetHeaderRect().isEmpty());
  CTextOverlaySettings stored;
  stored.Load(Key(), viewer::kViewerCaptionSet);
  // Reading the set back shows that the command stores its result and doesn't just hide the boxes
  // in this window. With flags of 0 or 1, a sum of 0 means both are off, and 2 further down means
  // both are on.
  EXPECT_EQ(stored.header.enabled + stored.footer.enabled, 0);
  viewer->SendCommand(viewer::VIEWER_SHOWCAPTIONS);
  stored.Load(Key(), viewer::kViewerCaptionSet);
  EXPECT_EQ(stored.header.enabled + stored.footer.enabled, 2);
}

TEST_F(TextOverlaysTest, ABoxOverATenthOfTheAreaIsNotDrawn) {
  // The overlay is drawn straight into an image, so the area is exactly 400 x 300 = 120000 pixels
  // and the tenth is 12000. A box 120 high passes that once it is more than 100 wide.
  QImage area(400, 300, QImage::Format_RGB32);
  area.fill(Qt::black);
  CTextOverlay big;
  big.enabled = 1;
  big.text = "Huge";
  big.color = kRed;
  big.font.lfHeight = -120;
  ui::SetFaceName(big.font, "DejaVu Sans");
  // A rectangle that isn't empty to start with tells two outcomes apart: a box too large empties
  // it, while a disabled overlay doesn't touch it.
  QRect out(1, 2, 3, 4);
  {
    // The inner block ends the painter before the image is read; an image shouldn't be used while
    // a painter is still active on it.
    QPainter dc(&area);
    big.Draw(dc, area.rect(), false, &out);
  }
  EXPECT_TRUE(out.isEmpty());
  EXPECT_EQ(CountNear(area, area.rect(), ui::ToQColor(kRed)), 0);

  // A disabled overlay leaves the rectangle alone; a small one is drawn.
  big.enabled = 0;
  out = QRect(1, 2, 3, 4);
  {
    QPainter dc(&area);
    big.Draw(dc, area.rect(), false, &out);
  }
  EXPECT_EQ(out, QRect(1, 2, 3, 4));
  big.enabled = 1;
  big.font.lfHeight = -12;
  {
    QPainter dc(&area);
    big.Draw(dc, area.rect(), true, &out);
  }
  EXPECT_FALSE(out.isEmpty());
  // With true as the third argument the box stands on the bottom edge, as a footer does; the calls
  // above pass false.
  EXPECT_EQ(out.bottom(), area.height() - 1);
  // An overlay whose horzPos was never set is centred. A box 40 wide runs from 180 to 219, and
  // (180 + 219 + 1) / 2 is 200, half of 400.
  EXPECT_EQ((out.left() + out.right() + 1) / 2, area.width() / 2);
}

TEST_F(TextOverlaysTest, TemplatesExpandToBoundedTexts) {
  const DirEntryRefCountPtr item = hub->GetItem(photo.string());
  CTextOverlay overlay;
  overlay.enabled = 1;
  std::string long_;
  // Each of these characters takes three bytes in UTF-8, so the text is 15000 bytes long. The
  // limit must count characters, and the cut must not fall inside one; the count and the validity
  // check below cover one point each.
  for (int i = 0; i < 5000; ++i) long_ += "頁";
  overlay.text = long_ + NameToken();
  overlay.Expand(item);
  EXPECT_EQ(platform::utf8::Count(overlay.text), viewer::kMaxOverlayChars);
  EXPECT_TRUE(platform::utf8::IsValid(overlay.text));

  // No item: an enabled overlay's text empties; a disabled one keeps its template.
  overlay.text = "x" + NameToken();
  // Without an item even the literal "x" goes: the whole text empties, not just the token.
  overlay.Expand(nullptr);
  EXPECT_TRUE(overlay.text.empty());
  overlay.enabled = 0;
  overlay.text = "y" + NameToken();
  overlay.Expand(item);
  EXPECT_EQ(overlay.text, "y" + NameToken());
}

TEST_F(TextOverlaysTest, TheDialogShowsAndSavesTheSet) {
  CTextOverlaySettings set;
  set.Load(Key(), viewer::kViewerCaptionSet);
  set.header.text = "top";
  set.header.enabled = 1;
  set.header.showBackground = 0;
  set.header.horzPos = CTextOverlay::kRight;
  set.header.backColor = RGB(1, 2, 3);
  set.footer.text = "bottom";
  set.footer.enabled = 0;
  ASSERT_EQ(set.Save(Key(), viewer::kViewerCaptionSet), 1);
  // A stored font of another size gives the menu font.
  {
    // Written after Save, so these 12 bytes are what the dialog's Load finds for the footer font.
    // The menu font expected near the end of the test shows that they were refused.
    foundation::RegKey key;
    key.Open(platform::HKEY_CURRENT_USER, Key().c_str());
    const BYTE shortFont[12] = {1, 2, 3};
    key.SetBinary("ViewerCaptionFooterFont", shortFont, sizeof shortFont);
  }

  Viewer* viewer = Show();
  // A failed ASSERT inside the timer's lambda leaves just the lambda. This flag tells the test
  // itself that the dialog opened and was examined, which it asserts after the command.
  bool seen = false;
  // The hook answers in place of the colour dialog, which would otherwise wait for a user. The
  // previous hook is kept so that it can be put back.
  ui::ColorDialogHook oldColour = ui::SetColorDialogHook([](const ui::ColorDialogRequest& r) {
    ui::ColorDialogAnswer answer;
    answer.result = ui::IDOK;
    answer.color = RGB(9, 8, 7);
    answer.custom = r.custom;
    return answer;
  });
  ui::FontDialogHook oldFont = ui::SetFontDialogHook([](const ui::FontDialogRequest& r) {
    ui::FontDialogAnswer answer;
    answer.result = ui::IDOK;
    answer.font = r.font;
    ui::SetFaceName(answer.font, "DejaVu Serif");
    answer.font.lfHeight = -20;
    answer.color = RGB(4, 5, 6);
    return answer;
  });
  // Queued before the command is sent, because the dialog is modal and SendCommand doesn't return
  // until it closes. The dialog's own event loop runs the lambda, so the locals captured by
  // reference are still alive.
  QTimer::singleShot(0, [&] {
    auto* dialog = dynamic_cast<viewer::CTextOverlaysDlg*>(QApplication::activeModalWidget());
    ASSERT_TRUE(dialog);
    seen = true;
    EXPECT_EQ(dialog->windowTitle().toStdString(), "檢視器 頁首/頁尾");
    EXPECT_EQ(dialog->IsDlgButtonChecked(viewer::IDC_HEADER_ENABLED), 1);
    EXPECT_EQ(dialog->IsDlgButtonChecked(viewer::IDC_FOOTER_ENABLED), 0);
    auto* align = dialog->GetDlgItem<ui::ComboBox>(viewer::IDC_HEADER_ALIGN);
    // The list's index matches the stored alignment: 2 for kRight here, and 0, chosen for the
    // footer below, comes back as kLeft.
    EXPECT_EQ(align->GetCurSel(), 2);
    EXPECT_EQ(align->GetWindowText(), "向右");
    EXPECT_EQ(dialog->GetDlgItemText(viewer::IDC_HEADER_TEXT), "top");
    // Enabling: the footer's group follows its box; a colour needs the background too.
    EXPECT_FALSE(dialog->GetDlgItem(viewer::IDC_FOOTER_TEXT)->isEnabled());
    EXPECT_TRUE(dialog->GetDlgItem(viewer::IDC_FOOTER_ENABLED)->isEnabled());
    EXPECT_TRUE(dialog->GetDlgItem(viewer::IDC_HEADER_TEXT)->isEnabled());
    // The header is enabled but was saved with showBackground 0, so its colour button stays grey
    // until the background box is clicked.
    EXPECT_FALSE(dialog->GetDlgItem(viewer::IDC_HEADER_COLOR)->isEnabled());
    dialog->GetDlgItem<QAbstractButton>(viewer::IDC_HEADER_BACKGROUND)->click();
    EXPECT_TRUE(dialog->GetDlgItem(viewer::IDC_HEADER_COLOR)->isEnabled());
    dialog->GetDlgItem<QAbstractButton>(viewer::IDC_HEADER_COLOR)->click();
    dialog->GetDlgItem<QAbstractButton>(viewer::IDC_HEADER_FONT)->click();
    dialog->GetDlgItem<QAbstractButton>(viewer::IDC_FOOTER_ENABLED)->click();
    EXPECT_TRUE(dialog->GetDlgItem(viewer::IDC_FOOTER_TEXT)->isEnabled());
    dialog->SetDlgItemText(viewer::IDC_FOOTER_TEXT, "new bottom");
    dialog->GetDlgItem<ui::ComboBox>(viewer::IDC_FOOTER_ALIGN)->SetCurSel(0);
    dialog->GetDlgItem<QAbstractButton>(ui::IDOK)->click();
  });
  viewer->SendCommand(viewer::VIEWER_VIEW_CAPTIONS);
  // Both hooks go back before the next ASSERT; a failure there would end the test and leave them
  // in place for later tests.
  ui::SetColorDialogHook(std::move(oldColour));
  ui::SetFontDialogHook(std::move(oldFont));
  ASSERT_TRUE(seen);

  CTextOverlaySettings stored;
  stored.Load(Key(), viewer::kViewerCaptionSet);
  EXPECT_EQ(stored.header.text, "top");
  EXPECT_EQ(stored.header.showBackground, 1);
  EXPECT_EQ(stored.header.backColor, RGB(9, 8, 7));
  EXPECT_EQ(stored.header.horzPos, CTextOverlay::kRight);
  EXPECT_EQ(ui::GetFaceName(stored.header.font), "DejaVu Serif");
  EXPECT_EQ(stored.header.font.lfHeight, -20);
  EXPECT_EQ(stored.header.color, RGB(4, 5, 6));
  EXPECT_EQ(stored.footer.enabled, 1);
  EXPECT_EQ(stored.footer.text, "new bottom");
  EXPECT_EQ(stored.footer.horzPos, CTextOverlay::kLeft);
  EXPECT_EQ(ui::GetFaceName(stored.footer.font), ui::GetFaceName(CTextOverlay::DefaultFont()));
  // The view took the new set at once.
  EXPECT_EQ(View(viewer)->GetOverlays().footer.text, "new bottom");

  // Cancel keeps what is stored.
  QTimer::singleShot(0, [&] {
    auto* dialog = dynamic_cast<viewer::CTextOverlaysDlg*>(QApplication::activeModalWidget());
    ASSERT_TRUE(dialog);
    dialog->SetDlgItemText(viewer::IDC_FOOTER_TEXT, "discarded");
    dialog->GetDlgItem<QAbstractButton>(ui::IDCANCEL)->click();
  });
  viewer->SendCommand(viewer::VIEWER_VIEW_CAPTIONS);
  stored.Load(Key(), viewer::kViewerCaptionSet);
  EXPECT_EQ(stored.footer.text, "new bottom");
}

TEST_F(TextOverlaysTest, TheSlideShowSetStandsBesideTheSlideShowSettings) {
  // Both kinds of settings live under the same key, and this test saves one after the other to
  // show that neither writes over the other's values. The header text and flag differ on the two
  // sides, so a shared value name would show at once.
  app::CSlideShowOptions before(Key(), app::kSlideShowPrefix);
  before.delay = 7;
  before.SetHeaderText("show header");
  before.useHeader = 1;
  before.Save();

  CTextOverlaySettings set;
  set.Load(Key(), viewer::kSlideShowCaptionSet);
  set.header.text = "caption header";
  set.header.enabled = 1;
  set.footer.horzPos = CTextOverlay::kLeft;
  ASSERT_EQ(set.Save(Key(), viewer::kSlideShowCaptionSet), 1);

  app::CSlideShowOptions after(Key(), app::kSlideShowPrefix);
  EXPECT_EQ(after.delay, 7);
  EXPECT_EQ(after.GetHeaderText(), "show header");
  EXPECT_EQ(after.useHeader, 1);
  CTextOverlaySettings again;
  again.Load(Key(), viewer::kSlideShowCaptionSet);
  EXPECT_EQ(again.header.text, "caption header");
  EXPECT_EQ(again.footer.horzPos, CTextOverlay::kLeft);
  // The viewer's own set must not have picked up the text saved for the slide show.
  CTextOverlaySettings viewerSet;
  viewerSet.Load(Key(), viewer::kViewerCaptionSet);
  EXPECT_TRUE(viewerSet.header.text.empty());

  // Any other set reads and writes nothing: its key is not even made.
  const std::string fresh = Key() + "\\Untouched";
  for (int set2 : {-1, 2}) {
    // A refused set number gives 0 from both calls, and the failed Load leaves the object as it
    // was, with its header text intact.
    EXPECT_EQ(set.Save(fresh, set2), 0);
    EXPECT_EQ(set.Load(fresh, set2), 0);
    EXPECT_EQ(set.header.text, "caption header");
  }
  foundation::RegKey key;
  // OpenRead returns 0 on success, so any other value here means that the key doesn't exist and
  // that the refused Save didn't create it.
  EXPECT_NE(key.OpenRead(platform::HKEY_CURRENT_USER, fresh.c_str()), 0u);
}

}  // namespace
