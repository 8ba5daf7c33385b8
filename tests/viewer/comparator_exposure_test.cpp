// The comparator's exposure warnings and its mini viewer, through the real comparator opened
// from a real browser over a real catalog of pictures ImageMagick makes.
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <algorithm>

#include "app/settings/options.h"
#include "app/settings/viewer_options.h"
#include "comparator_fixture.h"
#include "dialog_script.h"
#include "editor/controls/fancy_slider.h"
#include "panes/tool_bar.h"
#include "plugins/view/image_view.h"
#include "ui/cmd_ui.h"
#include "ui/menu.h"
#include "viewer/comparator/add_file_view.h"
#include "viewer/comparator/exposure_threshold_dlg.h"
#include "viewer/comparator/mini_viewer.h"

namespace {

using namespace viewer_test;
using viewer::CExposureWarningThresholdDlg;
using viewer::CImageViewWnd2;
using viewer::CMiniViewerFrame;

// ---------------------------------------------------------------- the mini viewer's rules

TEST(MiniViewerZoom, StepsUpAndDownTheTableAndStopAtItsEnds) {
  // {from, in, out}
  const int cases[][3] = {
      {100, 150, 70}, {15, 20, 10}, {12, 15, 10},         {10, 15, 5},
      {5, 10, 5},     {4, 5, 5},    {10000, 10000, 7000}, {12000, 10000, 10000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c[0]);
    EXPECT_EQ(viewer::MiniZoomIn(c[0]), c[1]);
    EXPECT_EQ(viewer::MiniZoomOut(c[0]), c[2]);
  }
}

TEST(MiniViewerFit, TheFrameStaysInsideTheWorkAreaAndAtLeast200Wide) {
  const QRect work(0, 0, 1280, 1000);
  const QMargins borders(4, 24, 4, 4);
  struct Case {
    QSize client;
    QRect current, expected;
  };
  const Case cases[] = {
      // Centred on the frame's centre: a 300 x 230 client grows by the borders.
      {{300, 230}, {100, 100, 200, 200}, {45, 70, 308, 258}},
      // A tiny picture still gets a frame 200 wide.
      {{20, 40}, {500, 500, 100, 100}, {449, 515, 200, 68}},
      // A huge picture takes the whole work area, no more.
      {{32000, 32000}, {500, 500, 300, 300}, {0, 0, 1280, 1000}},
      // Near the bottom right corner it moves back inside.
      {{400, 300}, {1200, 950, 100, 60}, {872, 672, 408, 328}},
      // Near the top left corner too.
      {{400, 300}, {-50, -80, 100, 60}, {0, 0, 408, 328}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.client.width() << "x" << c.client.height());
    EXPECT_EQ(viewer::FitMiniViewerFrame(c.client, c.current, work, borders), c.expected);
  }
}

// ---------------------------------------------------------------- exposure warnings

constexpr int kStripes[] = {0, 2, 30, 128, 200, 250, 253, 255};
constexpr int kStripeCount = int(std::size(kStripes));
const QColor kGreen(0, 255, 0), kRed(255, 0, 0);

class ComparatorExposure : public ComparatorWindow {
 protected:
  // Eight grey stripes, 0 to 255, side by side in a lossless picture.
  void MakeStripes(const std::string& name) {
    std::string args;
    for (int grey : kStripes) {
      const std::string g = std::to_string(grey);
      args += "-size 40x60 xc:'rgb(" + g + "," + g + "," + g + ")' ";
    }
    ASSERT_TRUE(Convert(args + "+append -type TrueColor '" + (folder / name).string() + "'"));
  }
  // What the pane's view shows; a grab renders the whole view, so it is taken once per pane.
  static QImage Shot(CImageComparator* c, int pane) {
    return c->GetImageBar()->GetPane(pane)->GetView()->grab().toImage();
  }
  // The colour a shot shows in the middle of stripe k.
  static QColor StripeIn(const QImage& shot, int k) {
    return shot.pixelColor((2 * k + 1) * shot.width() / (2 * kStripeCount), shot.height() / 2);
  }
  static QColor Stripe(CImageComparator* c, int pane, int k) { return StripeIn(Shot(c, pane), k); }
  // What every pane shows for each stripe: the stripe's grey, or a mark colour.
  static void ExpectStripes(CImageComparator* c, const std::vector<QColor>& expected) {
    for (int pane = 0; pane < c->GetLayoutCount(); ++pane) {
      const QImage shot = Shot(c, pane);
      for (int k = 0; k < kStripeCount; ++k) {
        SCOPED_TRACE(testing::Message() << "pane " << pane << " stripe " << kStripes[k]);
        const QColor shown = StripeIn(shot, k);
        EXPECT_TRUE(std::abs(shown.red() - expected[k].red()) <= 1 &&
                    std::abs(shown.green() - expected[k].green()) <= 1 &&
                    std::abs(shown.blue() - expected[k].blue()) <= 1)
            << shown.name().toStdString() << " for " << expected[k].name().toStdString();
      }
    }
  }
  static std::vector<QColor> Greys() {
    std::vector<QColor> greys;
    for (int g : kStripes) greys.emplace_back(g, g, g);
    return greys;
  }
  static ui::CmdUI UpdateOf(CImageComparator* c, UINT id) {
    ui::CmdUI state(id);
    state.DoUpdate(c);
    return state;
  }
  // Puts a value into a slider's number field at once, as a paste does (typed digit by digit,
  // the field takes each prefix as a value of its own).
  static void Type(editor::CFancySlider* slider, int value) {
    ASSERT_NE(slider->EditBox(), nullptr);
    QLineEdit* edit = slider->EditBox()->lineEdit();
    ASSERT_NE(edit, nullptr);
    edit->setText(QString::number(value));
  }
  // Clicks a button of the dialog; a dialog without it is ended all the same, so that a
  // failing test does not hang on it.
  static void Press(QWidget* dialog, int id) {
    auto* d = dynamic_cast<CExposureWarningThresholdDlg*>(dialog);
    auto* button = d ? qobject_cast<QPushButton*>(d->GetDlgItem(UINT(id))) : nullptr;
    if (button) {
      button->click();
      return;
    }
    ADD_FAILURE() << "no button " << id;
    if (auto* modal = qobject_cast<QDialog*>(dialog)) modal->done(id);
  }
};

TEST_F(ComparatorExposure, ClippedStripesTurnGreenAndRedInEveryPaneAndTheThresholdsStay) {
  MakeStripes("s1.png");
  MakeStripes("s2.png");
  OpenOn(2);
  CImageComparator* c = Compare({"s1.png", "s2.png"});
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->GetLayoutCount(), 2);
  ASSERT_TRUE(PumpUntil([&] { return Stripe(c, 1, 7) == QColor(255, 255, 255); }, 60000));
  ExpectStripes(c, Greys());
  EXPECT_TRUE(UpdateOf(c, viewer::CMP_UE_WARNING).IsEnabled());
  EXPECT_FALSE(UpdateOf(c, viewer::CMP_UE_WARNING).GetCheck());

  // The dialog starts from the stored thresholds and keeps what OK chose.
  picora::test::DialogScript script;
  int shownUnder = 0, shownOver = 0, swatchUnder = -1, swatchOver = -1;
  script.Then([&](QWidget* dialog) {
    auto* d = dynamic_cast<CExposureWarningThresholdDlg*>(dialog);
    if (!d) return Press(dialog, ui::IDCANCEL);
    shownUnder = d->UnderSlider()->GetValue();
    shownOver = d->OverSlider()->GetValue();
    Type(d->UnderSlider(), 3);
    Type(d->OverSlider(), 252);
    swatchUnder = d->SwatchLevel(viewer::IDC_UNDER_SWATCH);
    swatchOver = d->SwatchLevel(viewer::IDC_OVER_SWATCH);
    Press(dialog, ui::IDOK);
  });
  Run(c, viewer::CMP_UE_THRESHOLD);
  EXPECT_EQ(shownUnder, 5);
  EXPECT_EQ(shownOver, 250);
  EXPECT_EQ(swatchUnder, 3);
  EXPECT_EQ(swatchOver, 252);
  EXPECT_EQ(c->GetImageBar()->GetUnderExposureThreshold(), 3);
  EXPECT_EQ(c->GetImageBar()->GetOverExposureThreshold(), 252);
  // The thresholds alone mark nothing.
  ExpectStripes(c, Greys());

  // Under-exposure: 0 and 2 are below 3, 30 is not.
  Run(c, viewer::CMP_UE_WARNING);
  EXPECT_TRUE(UpdateOf(c, viewer::CMP_UE_WARNING).GetCheck());
  std::vector<QColor> marked = Greys();
  marked[0] = marked[1] = kGreen;
  ExpectStripes(c, marked);
  // Over-exposure: 253 and 255 are above 252, 250 is not.
  Run(c, viewer::CMP_OE_WARNING);
  marked[6] = marked[7] = kRed;
  ExpectStripes(c, marked);

  // The slider previews in every pane while it moves; Cancel brings the stored ones back.
  std::vector<QColor> previewed;
  script.Then([&](QWidget* dialog) {
    auto* d = dynamic_cast<CExposureWarningThresholdDlg*>(dialog);
    if (!d) return Press(dialog, ui::IDCANCEL);
    Type(d->UnderSlider(), 40);
    for (int pane = 0; pane < 2; ++pane) previewed.push_back(Stripe(c, pane, 2));
    Press(dialog, ui::IDCANCEL);
  });
  Run(c, viewer::CMP_OE_THRESHOLD);
  ASSERT_EQ(previewed.size(), 2u);
  EXPECT_EQ(previewed[0], kGreen);
  EXPECT_EQ(previewed[1], kGreen);
  EXPECT_EQ(c->GetImageBar()->GetUnderExposureThreshold(), 3);
  ExpectStripes(c, marked);

  // Stored at once: a new set of options over the same store reads them back, and the
  // next comparator marks its panes from the start.
  {
    app::COptions reread(options->GetKeyPath());
    auto handle = reread.GetCompareOptions();
    auto stored = handle.Access();
    EXPECT_EQ(stored->ueWarning, 1);
    EXPECT_EQ(stored->oeWarning, 1);
    EXPECT_EQ(stored->ueThreshold, 3);
    EXPECT_EQ(stored->oeThreshold, 252);
  }
  c->close();
  ASSERT_TRUE(PumpUntil([&] { return browser->isVisible(); }, 60000));
  Controller()->GetList()->setFocus();
  c = Compare({"s1.png", "s2.png"});
  ASSERT_NE(c, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return Stripe(c, 1, 7) == kRed; }, 60000));
  ExpectStripes(c, marked);
  // Switched off again: the greys come back.
  Run(c, viewer::CMP_UE_WARNING);
  Run(c, viewer::CMP_OE_WARNING);
  ExpectStripes(c, Greys());
}

// ---------------------------------------------------------------- the mini viewer

CMiniViewerFrame* ShownMiniViewer() {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (auto* frame = dynamic_cast<CMiniViewerFrame*>(window); frame && frame->isVisible())
      return frame;
  return nullptr;
}

std::string Title(QWidget* w) {
  return w->windowTitle().toStdString();
}

bool ButtonEnabled(CMiniViewerFrame* frame, UINT id) {
  frame->GetToolBar()->UpdateButtons();
  QAction* action = frame->GetToolBar()->GetAction(id);
  return action && action->isEnabled();
}

void Key(QWidget* w, Qt::Key key) {
  QTest::keyClick(w, key);
  QApplication::processEvents();
}

// A picture narrower than the least frame width gets a frame of that width, borders and all;
// the height follows the picture. The borders are known only once the window is shown, so the
// first fit may leave the client the whole 200.
void ExpectNarrowFrame(QWidget* frame, int clientHeight) {
  EXPECT_GE(frame->frameGeometry().width(), 200);
  EXPECT_LE(frame->width(), 200);
  EXPECT_EQ(frame->height(), clientHeight);
}

class ComparatorMiniViewer : public ComparatorWindow {
 protected:
  void TearDown() override {
    for (QWidget* window : QApplication::topLevelWidgets())
      if (dynamic_cast<CMiniViewerFrame*>(window)) delete window;
    ComparatorWindow::TearDown();
  }
  void MakePages() {
    ASSERT_TRUE(
        Convert("-size 80x60 xc:red -size 120x50 xc:lime -size 60x90 xc:blue "
                "-compress none '" +
                (folder / "pages.tif").string() + "'"));
  }
  // Opens the mini viewer from the list's context menu on a row.
  CMiniViewerFrame* OpenFromList(CImageComparator* c, int row) {
    viewer::CAddFileView* list = c->GetList();
    list->SelectItem(row);
    auto previous =
        ui::SetPopupMenuHook([](QMenu*) -> UINT { return viewer::CMP_LIST_MINI_VIEWER; });
    const QPoint at = list->GetCellRect(row).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &event);
    ui::SetPopupMenuHook(previous);
    return ShownMiniViewer();
  }
  int RowOf(CImageComparator* c, const std::string& name) {
    for (int row = 0; row < c->GetList()->GetRowCount(); ++row)
      if (fs::path(c->GetList()->GetPath(row)).filename() == name) return row;
    return -1;
  }
};

TEST_F(ComparatorMiniViewer, PagesZoomAndFullScreenWhileTheComparatorWaits) {
  MakePicture("a.jpg", 64, 48, "#808080", nullptr);
  MakePages();
  OpenOn(2);
  CImageComparator* c = Compare({"a.jpg", "pages.tif"});
  ASSERT_NE(c, nullptr);
  const int row = RowOf(c, "pages.tif");
  ASSERT_GE(row, 0);
  CMiniViewerFrame* frame = OpenFromList(c, row);
  ASSERT_NE(frame, nullptr);
  EXPECT_FALSE(c->isEnabled()) << "the comparator waits while the mini viewer is open";
  EXPECT_TRUE(frame->isEnabled());
  CImageViewWnd2* window = frame->GetImageWindow();
  EXPECT_EQ(window->GetCount(), 1);
  EXPECT_NE(Title(frame).find("pages.tif"), std::string::npos) << Title(frame);
  EXPECT_NE(Title(frame).find(" [1/3] @ 100%"), std::string::npos) << Title(frame);
  // One picture: neither image button is enabled; Space reloads the same picture.
  EXPECT_FALSE(ButtonEnabled(frame, viewer::MV_NEXT_IMAGE));
  EXPECT_FALSE(ButtonEnabled(frame, viewer::MV_PREVIOUS_IMAGE));
  EXPECT_TRUE(ButtonEnabled(frame, viewer::MV_NEXT_PAGE));
  EXPECT_FALSE(ButtonEnabled(frame, viewer::MV_PREVIOUS_PAGE));
  Key(frame, Qt::Key_Space);
  EXPECT_EQ(window->GetIndex(), 0);
  EXPECT_EQ(window->GetPage(), 0);
  // The frame fits the first page (80 x 60) under the 30-pixel tool bar.
  ExpectNarrowFrame(frame, 60 + viewer::kMiniViewerToolBarHeight);

  // Pages: Page Down, then the tool bar's next page; past the last nothing happens.
  Key(frame, Qt::Key_PageDown);
  EXPECT_EQ(window->GetPage(), 1);
  EXPECT_NE(Title(frame).find(" [2/3]"), std::string::npos) << Title(frame);
  ExpectNarrowFrame(frame, 50 + viewer::kMiniViewerToolBarHeight);
  ASSERT_TRUE(ui::ExecuteCommand(frame, viewer::MV_NEXT_PAGE));
  EXPECT_EQ(window->GetPage(), 2);
  EXPECT_FALSE(ButtonEnabled(frame, viewer::MV_NEXT_PAGE));
  EXPECT_TRUE(ButtonEnabled(frame, viewer::MV_PREVIOUS_PAGE));
  Key(frame, Qt::Key_PageDown);
  EXPECT_EQ(window->GetPage(), 2);
  Key(frame, Qt::Key_PageUp);
  EXPECT_EQ(window->GetPage(), 1);

  // Zoom: in to 150 %, then back to 100 % by the 8 key; the frame follows the picture.
  Key(frame, Qt::Key_Plus);
  EXPECT_EQ(window->GetZoomPercent(), 150);
  EXPECT_NE(Title(frame).find("@ 150%"), std::string::npos) << Title(frame);
  ExpectNarrowFrame(frame, 75 + viewer::kMiniViewerToolBarHeight);
  Key(frame, Qt::Key_8);
  EXPECT_EQ(window->GetZoomPercent(), 100);
  ASSERT_TRUE(ui::ExecuteCommand(frame, viewer::MV_ZOOM_IN));
  ASSERT_TRUE(ui::ExecuteCommand(frame, viewer::MV_ZOOM_IN));
  EXPECT_EQ(window->GetZoomPercent(), 200);
  EXPECT_EQ(frame->size(), QSize(240, 100 + viewer::kMiniViewerToolBarHeight));
  ASSERT_TRUE(ui::ExecuteCommand(frame, viewer::MV_ZOOM_100));
  EXPECT_EQ(window->GetZoomPercent(), 100);

  // Full screen and back to the very same rectangle.
  frame->move(40, 50);
  const QRect before = frame->geometry();
  Key(frame, Qt::Key_F);
  EXPECT_TRUE(frame->IsFullScreenOn());
  EXPECT_TRUE(frame->isFullScreen());
  EXPECT_TRUE(frame->GetToolBar()->isHidden());
  Key(frame, Qt::Key_F);
  EXPECT_FALSE(frame->IsFullScreenOn());
  EXPECT_FALSE(frame->GetToolBar()->isHidden());
  EXPECT_EQ(frame->geometry(), before);
  // A zoom in full screen: back in a window the frame is fitted to the new zoom instead.
  Key(frame, Qt::Key_F);
  Key(frame, Qt::Key_Plus);
  Key(frame, Qt::Key_F);
  ExpectNarrowFrame(frame, 75 + viewer::kMiniViewerToolBarHeight);

  // Esc closes it, and the comparator takes input again.
  QPointer<CMiniViewerFrame> guard = frame;
  Key(frame, Qt::Key_Escape);
  ASSERT_TRUE(PumpUntil([&] { return guard.isNull(); }, 60000));
  EXPECT_TRUE(c->isEnabled());
}

TEST_F(ComparatorMiniViewer, WhateverEndsTheMiniViewerLeavesNothingDisabled) {
  MakePicture("a.jpg", 64, 48, "#808080", nullptr);
  MakePicture("b.jpg", 64, 48, "#404040", nullptr);
  OpenOn(2);
  CImageComparator* c = Compare({"a.jpg", "b.jpg"});
  ASSERT_NE(c, nullptr);
  // Destroyed without its close path.
  CMiniViewerFrame* frame = OpenFromList(c, 0);
  ASSERT_NE(frame, nullptr);
  EXPECT_FALSE(c->isEnabled());
  delete frame;
  EXPECT_TRUE(c->isEnabled());
  // A double click in the picture closes it.
  frame = OpenFromList(c, 1);
  ASSERT_NE(frame, nullptr);
  QPointer<CMiniViewerFrame> guard = frame;
  plugins::ImageView* view = frame->GetImageWindow()->GetView();
  ASSERT_TRUE(view->isVisible());
  picora::test::DoubleClick(view, Qt::LeftButton, view->rect().center());
  ASSERT_TRUE(PumpUntil([&] { return guard.isNull(); }, 60000));
  EXPECT_TRUE(c->isEnabled());
  // The comparator closing first takes the mini viewer with it.
  frame = OpenFromList(c, 0);
  ASSERT_NE(frame, nullptr);
  guard = frame;
  c->close();
  ASSERT_TRUE(PumpUntil([&] { return guard.isNull() && browser->isVisible(); }, 60000));
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->isVisible()) {
      EXPECT_TRUE(window->isEnabled()) << window->metaObject()->className();
    }
}

TEST_F(ComparatorMiniViewer, NextAndPreviousWrapOnlyForSpaceAndBackspace) {
  MakePicture("a.jpg", 64, 48, "#808080", nullptr);
  MakePicture("b.jpg", 96, 48, "#404040", nullptr);
  QWidget owner;
  owner.show();
  auto* frame = new CMiniViewerFrame;
  CImageViewWnd2* window = frame->GetImageWindow();
  window->AddPath((folder / "a.jpg").string());
  window->AddPath((folder / "b.jpg").string());
  frame->Open(&owner);
  EXPECT_FALSE(owner.isEnabled());
  EXPECT_TRUE(ButtonEnabled(frame, viewer::MV_NEXT_IMAGE));
  EXPECT_FALSE(ButtonEnabled(frame, viewer::MV_PREVIOUS_IMAGE));
  Key(frame, Qt::Key_Right);
  EXPECT_EQ(window->GetIndex(), 1);
  EXPECT_NE(Title(frame).find("b.jpg"), std::string::npos) << Title(frame);
  EXPECT_FALSE(ButtonEnabled(frame, viewer::MV_NEXT_IMAGE));
  Key(frame, Qt::Key_Right);
  EXPECT_EQ(window->GetIndex(), 1) << "the arrow stops at the end";
  Key(frame, Qt::Key_Space);
  EXPECT_EQ(window->GetIndex(), 0) << "Space wraps";
  Key(frame, Qt::Key_Left);
  EXPECT_EQ(window->GetIndex(), 0);
  Key(frame, Qt::Key_Backspace);
  EXPECT_EQ(window->GetIndex(), 1) << "Backspace wraps";
  ASSERT_TRUE(ui::ExecuteCommand(frame, viewer::MV_PREVIOUS_IMAGE));
  EXPECT_EQ(window->GetIndex(), 0);
  frame->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(owner.isEnabled());
}

}  // namespace
