/*
 * Checks that the viewer, compare and display options load from the settings store when built and
 * write back when destroyed, under fixed names and in a fixed order. The number tables go to the
 * shared CheckNumbers helper; the later tests cover the order of saving, a value that is stored
 * but not loaded again, text templates and the gamma text. Several tests put an options object in
 * its own block, because its end fills the store that the next lines read. Calling
 * SettingsTest::SetUp inside a test empties the store between two objects.
 */
#include "app/settings/viewer_options.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "store_helpers.h"
#include "test_env.h"

namespace app {
namespace {

using namespace app::test;

class ViewerOptionsTest : public SettingsTest {};

// A row ties the name in the store to the member that holds it, so a renamed member must keep its
// string, or values already saved under it are no longer found. ViewerBackgroundImage is stored
// too but has no row here; SavedOrders covers it.
TEST_F(ViewerOptionsTest, ViewerNumbers) {
  using V = CViewerOptions;
  CheckNumbers<V>({
      {"ViewerAlwaysOnTop", &V::alwaysOnTop, 0, 0},
      {"ViewerAutoShrink", &V::autoShrink, 1, 1},
      {"ViewerAutoZoom", &V::autoZoom, 0, 0},
      {"ViewerStickyZoom", &V::stickyZoom, 0, 0},
      {"ViewerAutoSizeWindow", &V::autoSizeWindow, 0, 0},
      {"ViewerAutoCenterWindow", &V::autoCenterWindow, 1, 1},
      {"ViewerAutoSaveWindowPosition", &V::autoSaveWindowPosition, 1, 1},
      {"ViewerFullScreenMode", &V::fullScreenMode, 0, 0},
      {"ViewerBlankCursor", &V::blankCursor, 1, 1},
      {"ViewerExitAfterDelete", &V::exitAfterDelete, 0, 0},
      {"ViewerShowFullPath", &V::showFullPath, 0, 0},
      {"ViewerViewAll", &V::viewAll, 1, 1},
      {"ViewerBackgroundStyle", &V::backgroundStyle, 0, 0},
      {"ViewerBackgroundColour", &V::backgroundColour, 0, 0},
      {"ViewerZoomMode", &V::zoomMode, 3, 3},
      {"ViewerStartupMode", &V::startupMode, 1, 1},
      {"ViewerDropTargetMode", &V::dropTargetMode, 2, 2},
      {"ViewerPanLock", &V::panLock, 0, 0},
      {"ViewerSyncShowNewImmed", &V::syncShowNewImmed, 1, -1},
      {"ViewerSyncIgnoreOpen", &V::syncIgnoreOpen, 1, -1},
      {"ViewerSyncSort", &V::syncSort, 1, -1},
      {"ViewerShowPlaceHolder", &V::showPlaceHolder, 0, -1},
      {"ViewerSSFlipDelay", &V::ssFlipDelay, 2000, -1},
      {"ViewerSSWrap", &V::ssWrap, 1, -1},
      {"ViewerSSReadAhead", &V::ssReadAhead, 1, 1},
      {"ViewerSSCacheBehind", &V::ssCacheBehind, 1, 1},
      {"ViewerSSPlayAudio", &V::ssPlayAudio, 1, -1},
      {"ViewerAutoFlipReady", &V::autoFlipReady, 1, -1},
      {"ViewerSSAuto", &V::ssAuto, 1, -1},
      {"ViewerSSSequenceMode", &V::ssSequenceMode, 0, -1},
      {"ViewerShowMenu", &V::showMenu, 1, -1},
      {"ViewerShowToolbar", &V::showToolbar, 1, -1},
      {"ViewerShowStatusbar", &V::showStatusbar, 1, -1},
      {"ViewerShowPageView", &V::showPageView, 1, -1},
      {"MagnifyingGlassPower", &V::magnifierPower, 4, -1},
      {"MagnifyingGlassSmoothing", &V::magnifierSmoothing, 1, -1},
      {"HistRed", &V::histRed, 1, -1},
      {"HistGreen", &V::histGreen, 1, -1},
      {"HistBlue", &V::histBlue, 1, -1},
      {"HistGrey", &V::histGrey, 1, -1},
      {"DecodeThreadInitialQuanta", &V::decodeInitialQuanta, 20, 20},
      {"DecodeThreadPaintQuanta", &V::decodePaintQuanta, 10, 10},
      {"DecodeThreadStepQuanta", &V::decodeStepQuanta, 10, 10},
      {"ViewTool", &V::viewTool, 0, 0},
  });
}

// The histogram members exist in the viewer options too, with their own names and numbers: HistRed
// carries 1 there, CompareHistRed carries 0 here. The two metadata templates are texts and are
// checked in CompareTemplates.
TEST_F(ViewerOptionsTest, CompareNumbers) {
  using C = CCompareOptions;
  CheckNumbers<C>({
      {"CompareUEWarning", &C::ueWarning, 0, -1},
      {"CompareOEWarning", &C::oeWarning, 0, -1},
      {"CompareUEThreshold", &C::ueThreshold, 5, -1},
      {"CompareOEThreshold", &C::oeThreshold, 250, -1},
      {"CompareHistogram", &C::histogram, 0, -1},
      {"CompareHistRed", &C::histRed, 0, -1},
      {"CompareHistGreen", &C::histGreen, 0, -1},
      {"CompareHistBlue", &C::histBlue, 0, -1},
      {"CompareHistGrey", &C::histGrey, 1, -1},
      {"CompareZoomMode", &C::zoomMode, 3, -1},
      {"CompareZoomLock", &C::zoomLock, 1, -1},
      {"ComparePanLock", &C::panLock, 0, -1},
      {"CompareMaximized", &C::maximized, 1, -1},
      {"CompareText", &C::text, 0, -1},
      {"ImageShowFileName", &C::imageShowFileName, 1, -1},
      {"ImageShowFileSize", &C::imageShowFileSize, 1, -1},
      {"ImageShowDims", &C::imageShowDims, 1, -1},
      {"ImageShowType", &C::imageShowType, 1, -1},
      {"ImageShowDate", &C::imageShowDate, 1, -1},
      {"ImageFieldNames", &C::imageFieldNames, 1, -1},
      {"ImageShowMetaData", &C::imageShowMetaData, 1, -1},
      {"ThumbShowFileName", &C::thumbShowFileName, 1, -1},
      {"ThumbShowFileSize", &C::thumbShowFileSize, 0, -1},
      {"ThumbShowDims", &C::thumbShowDims, 0, -1},
      {"ThumbShowType", &C::thumbShowType, 0, -1},
      {"ThumbShowDate", &C::thumbShowDate, 0, -1},
      {"ThumbFieldNames", &C::thumbFieldNames, 0, -1},
      {"ThumbShowMetaData", &C::thumbShowMetaData, 1, -1},
      {"IC_WindowLeft", &C::windowLeft, 0, -1},
      {"IC_WindowTop", &C::windowTop, 0, -1},
      {"IC_WindowRight", &C::windowRight, 0, -1},
      {"IC_WindowBottom", &C::windowBottom, 0, -1},
  });
}

// The row order is not the saved order: ShowTipOfDay stands before UseImageAnimation here but is
// written after it, as SavedOrders checks. Gamma has no row because it is stored as text;
// GammaText covers it.
TEST_F(ViewerOptionsTest, DisplayNumbers) {
  using D = CDisplayOptions;
  CheckNumbers<D>({
      {"Dither8", &D::dither8, 1, 1},
      {"Dither16", &D::dither16, 1, 1},
      {"Dither8PV", &D::dither8PV, 1, 1},
      {"Dither16PV", &D::dither16PV, 1, 1},
      {"Dither8TN", &D::dither8TN, 1, 1},
      {"Dither16TN", &D::dither16TN, 1, 1},
      {"UseGamma", &D::useGamma, 0, 0},
      {"ViewingResampleLevel", &D::resampleLevel, 0, 0},
      {"ShowTipOfDay", &D::showTipOfDay, 1, 1},
      {"UseImageAnimation", &D::useImageAnimation, 1, 1},
      {"ShowBackupReminder", &D::showBackupReminder, 1, 1},
      {"BackupTimeInterval", &D::backupTimeInterval, 3, 2},
  });
}

// Building and destroying an untouched object is enough to write its values, so a block with
// nothing else in it produces the list to check. Positions count from 0.
TEST_F(ViewerOptionsTest, SavedOrders) {
  { CViewerOptions viewer; }
  auto names = Names(ReadAll());
  // The 44 numbers of the ViewerNumbers table and ViewerBackgroundImage make 45. The assertion
  // ends the test on a shorter list, before the indexes below could run past its end.
  ASSERT_EQ(names.size(), 45u);
  EXPECT_EQ(names[16], "ViewerDropTargetMode");
  EXPECT_EQ(names[17], "ViewerPanLock");
  EXPECT_EQ(names[21], "ViewerShowPlaceHolder");
  EXPECT_EQ(names[22], "ViewerSSFlipDelay");
  EXPECT_EQ(names[44], "ViewerBackgroundImage");
  // Without a fresh store the viewer's names would still be listed, and the exact comparison below
  // would fail.
  SettingsTest::SetUp();
  { CDisplayOptions display; }
  EXPECT_EQ(Names(ReadAll()),
            (std::vector<std::string>{"Dither8", "Dither16", "Dither8PV", "Dither16PV", "Dither8TN",
                                      "Dither16TN", "UseGamma", "ViewingResampleLevel",
                                      "UseImageAnimation", "ShowTipOfDay", "ShowBackupReminder",
                                      "BackupTimeInterval", "GammaVal"}));
  SettingsTest::SetUp();
  { CCompareOptions compare; }
  names = Names(ReadAll());
  // 14 compare numbers, the image template with 7 numbers, the thumbnail template with 7 and 4
  // window edges: 14 + 1 + 7 + 1 + 7 + 4 = 34. That puts the templates at 14 and 22 and the last
  // edge at 33.
  ASSERT_EQ(names.size(), 34u);
  EXPECT_EQ(names[13], "CompareMaximized");
  EXPECT_EQ(names[14], "ImageMetaDataFields");
  EXPECT_EQ(names[22], "ThumbMetaDataFields");
  EXPECT_EQ(names[33], "IC_WindowBottom");
}

// The pan lock is written but not restored: a viewer built after a stored 1 starts with 0. The
// visibility of a bar does survive from one viewer to the next.
TEST_F(ViewerOptionsTest, PanLockAndBars) {
  {
    CViewerOptions viewer;
    viewer.panLock = 1;
    viewer.SetBarShown(4, 0);
    EXPECT_EQ(viewer.IsBarShown(4), 0);
    EXPECT_EQ(viewer.IsBarShown(2), 1);
    viewer.SetBarShown(2, 0);
  }
  // Read before the second viewer is built, since that one holds 0 and would store it at its own
  // end.
  EXPECT_EQ(GetDWORD("ViewerPanLock"), 1u);
  CViewerOptions viewer;
  EXPECT_EQ(viewer.panLock, 0);
  EXPECT_EQ(viewer.IsBarShown(2), 0);
  EXPECT_EQ(GetDWORD("ViewerShowStatusbar"), 0u);
}

TEST_F(ViewerOptionsTest, CompareTemplates) {
  EXPECT_EQ(CCompareOptions().imageMetaDataFields,
            "<Image:Exposure bias value><Image:Exposure time><Image:F-number><Image:ISO speed "
            "ratings>");
  // The temporary object above stored its values at the end of its statement, so the store is
  // emptied before other texts are put in.
  SettingsTest::SetUp();
  PutString("ImageMetaDataFields", "<Image:Model>");
  PutString("ThumbMetaDataFields", "");
  CCompareOptions compare;
  EXPECT_EQ(compare.imageMetaDataFields, "<Image:Model>");
  EXPECT_EQ(compare.thumbMetaDataFields, "");
  compare.SetWindowRect(1, 2, 3, 4);
  // The fields start with no defined value, so the sum 1 + 2 + 3 + 4 = 10 needs GetWindowRect to
  // fill all four.
  RECT rect;
  compare.GetWindowRect(&rect);
  EXPECT_EQ(rect.left + rect.top + rect.right + rect.bottom, 10);
}

// The stored gamma reads and writes the same under any locale; damage gives no correction.
TEST_F(ViewerOptionsTest, GammaText) {
  // German number formatting uses a decimal comma, so a conversion that follows the C locale would
  // stop at the point in "1.800000" and read 1. The check on 1.5 proves the locale is active;
  // without it the cases could pass and prove nothing.
  ASSERT_TRUE(picora::test::UseGermanLocale());
  char decimal[16];
  std::snprintf(decimal, sizeof decimal, "%.1f", 1.5);
  ASSERT_STREQ(decimal, "1,5") << "the locale's decimal comma is in force";
  struct Case {
    const char* stored;  // null: no value
    double gamma;
  };
  // Plain positive numbers come through. Missing or non-numeric text gives 1.0, and so does text
  // that parses but is no usable gamma: 0, -2.0, nan, and 1e999, which lies beyond the range of a
  // double.
  const Case cases[] = {
      {"1.800000", 1.8}, {"2.2", 2.2}, {"4.5", 4.5},  {nullptr, 1.0}, {"", 1.0},
      {"abc", 1.0},      {"0", 1.0},   {"-2.0", 1.0}, {"nan", 1.0},   {"1e999", 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "(none)");
    // The display object stores its gamma when an iteration ends. Without this reset the case with
    // no value would find the 4.5 left by the case before it.
    SettingsTest::SetUp();
    if (c.stored) PutString("GammaVal", c.stored);
    CDisplayOptions display;
    EXPECT_DOUBLE_EQ(display.gamma, c.gamma);
  }
  {
    CDisplayOptions display;
    display.gamma = 2.2;
  }
  // The text is read straight from the key, because reading it through CDisplayOptions would hide
  // a decimal comma that the class both wrote and accepted. The German locale is still in force,
  // yet a point and six decimals must come out.
  foundation::RegKey key;
  key.OpenRead(HKEY_CURRENT_USER, kRegistryRoot);
  DWORD size = 0;
  auto text = key.GetString("GammaVal", &size);
  ASSERT_TRUE(text);
  EXPECT_STREQ(reinterpret_cast<const char*>(text.get()), "2.200000");
  // The locale belongs to the whole process, so the decimal comma would otherwise stay in force
  // for tests that run later.
  std::setlocale(LC_ALL, "C");
}

}  // namespace
}  // namespace app
