/*
 * Checks a window that shows a bitmap: what it paints with and without a picture, which packed
 * memory blocks it refuses, and how it places itself in a rectangle. Pictures and rectangles reach
 * it through window messages, and the results checked are 1 for done and 0 for refused.
 * PackedRedOverBlue builds the blocks, which the calling test has to free.
 */
#include "foundation/controls/dib_view.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cstring>

#include "imaging/dib.h"
#include "ui/draw.h"

namespace foundation {
namespace {

// A packed 24-bit bitmap of 2 x 2: red on top, blue below (rows stored bottom-up).
imaging::HGLOBAL PackedRedOverBlue(std::size_t cut = 0) {
  imaging::BITMAPINFOHEADER h{};
  h.biSize = 40;
  h.biWidth = 2;
  h.biHeight = 2;
  h.biPlanes = 1;
  h.biBitCount = 24;
  // A 40-byte header and two rows of 8 bytes: 6 for two pixels, padded to a multiple of four. cut
  // takes bytes off the end while the header still claims the full picture.
  const std::size_t size = 40 + 2 * 8 - cut;
  imaging::HGLOBAL block = imaging::GlobalAlloc(0, size);
  auto* p = static_cast<BYTE*>(imaging::GlobalLock(block));
  std::memset(p, 0, size);
  std::memcpy(p, &h, std::min<std::size_t>(40, size));
  const BYTE rows[16] = {255, 0, 0, 255, 0, 0, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0};  // blue, red
  if (size > 40) std::memcpy(p + 40, rows, size - 40);
  return block;
}

TEST(DibViewTest, PaintsButtonFaceThenThePictureStretched) {
  DibViewWnd view;
  view.resize(20, 20);
  EXPECT_EQ(view.grab().toImage().pixelColor(10, 10),
            ui::ToQColor(ui::GetSysColor(ui::COLOR_BTNFACE)));
  imaging::HGLOBAL block = PackedRedOverBlue();
  EXPECT_EQ(view.SendMessage(WM_DIBVIEW_SETPACKED, 0, LPARAM(block)), 1);
  const QImage shot = view.grab().toImage();
  // Stretched smoothly: the top is red, the bottom blue (the top row is the last stored).
  EXPECT_GT(shot.pixelColor(5, 1).red(), 200);
  EXPECT_LT(shot.pixelColor(5, 1).blue(), 50);
  EXPECT_GT(shot.pixelColor(5, 18).blue(), 150);
  EXPECT_LT(shot.pixelColor(5, 18).red(), 100);
  imaging::GlobalFree(block);
}

TEST(DibViewTest, PackedBlocksThatLieAboutTheirSizeAreRefused) {
  DibViewWnd view;
  imaging::HGLOBAL shortBlock = PackedRedOverBlue(3);
  EXPECT_EQ(view.SendMessage(WM_DIBVIEW_SETPACKED, 0, LPARAM(shortBlock)), 0);
  EXPECT_FALSE(view.HasPicture());
  imaging::HGLOBAL lying = PackedRedOverBlue();
  auto* h = static_cast<imaging::BITMAPINFOHEADER*>(imaging::GlobalLock(lying));
  // A million palette entries of 4 bytes would have to lie before the pixels, far more than the
  // 56-byte block holds.
  h->biClrUsed = 1000000;
  EXPECT_EQ(view.SendMessage(WM_DIBVIEW_SETPACKED, 0, LPARAM(lying)), 0);
  // Put back so that the width alone is the reason for the next refusal.
  h->biClrUsed = 0;
  h->biWidth = 1 << 20;
  EXPECT_EQ(view.SendMessage(WM_DIBVIEW_SETPACKED, 0, LPARAM(lying)), 0);
  EXPECT_EQ(view.SendMessage(WM_DIBVIEW_SETPACKED, 0, 0), 0);
  imaging::GlobalFree(shortBlock);
  imaging::GlobalFree(lying);
}

TEST(DibViewTest, FitsIntoARectangleAtMostAtItsOwnSize) {
  QWidget parent;
  DibViewWnd* view = new DibViewWnd(&parent);
  RECT area{0, 0, 100, 60};
  EXPECT_EQ(view->SendMessage(WM_DIBVIEW_FIT, 0, LPARAM(&area)), 0) << "no picture yet";
  imaging::Dib picture;
  picture.Create(40, 30, 24);
  view->SendMessage(WM_DIBVIEW_SETDIB, WPARAM(picture.header), LPARAM(picture.bits));
  EXPECT_EQ(view->SendMessage(WM_DIBVIEW_FIT, 0, LPARAM(&area)), 1);
  // The picture starts at (100 - 40) / 2 = 30 and (60 - 30) / 2 = 15; a border of 2 on each side
  // makes that 28 and 13.
  EXPECT_EQ(view->geometry(), QRect(28, 13, 44, 34)) << "own size, centred, with its border";
  RECT small{10, 10, 30, 20};
  view->SendMessage(WM_DIBVIEW_FIT, 0, LPARAM(&small));
  // The 20 by 10 area is filled whole, plus the border, so the picture's 4 to 3 shape is not kept.
  EXPECT_EQ(view->geometry(), QRect(8, 8, 24, 14)) << "squeezed to the rectangle";
  EXPECT_EQ(view->SendMessage(WM_DIBVIEW_FIT, 0, 0), 0);
}

}  // namespace
}  // namespace foundation
