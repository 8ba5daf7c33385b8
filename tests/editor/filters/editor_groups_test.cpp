// The filter groups in the assembled editor: opened by factory key from the editor, previewed
// and applied through the brightness page, reopened on the tab last used, with the presets of
// the page stored when the group closes.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTabBar>
#include <QTest>

#include "../assembled_editor_fixture.h"
#include "editor/controls/fancy_slider.h"
#include "editor/filters/filter_groups.h"
#include "filter_test_support.h"
#include "imaging/colour/levels.h"

namespace editor::test {
namespace {

class EditorGroupsTest : public AssembledEditorTest {
 protected:
  EditorGroupsTest() {
    InstallFilterGroups(FilterGroupTable::Current());
    foundation::DeleteRegistryTree(platform::HKEY_CURRENT_USER, CTabFilterSheet::kLastUsedTabKey);
    foundation::DeleteRegistryTree(platform::HKEY_CURRENT_USER,
                                   "Software\\Zav Systems\\ReziZiz\\Presets");
    Attach();
    manager->captionWindow = &caption;
  }
  // The pixels of a 24-bit image, row by row.
  static std::string Pixels(const imaging::Dib& dib) {
    std::string bytes;
    for (int y = 0; y < dib.GetHeight(); ++y)
      bytes.append(reinterpret_cast<const char*>(dib.RowFromTop(y)),
                   std::size_t(dib.GetWidth()) * 3);
    return bytes;
  }

  QWidget caption;
};

TEST_F(EditorGroupsTest, TheBrightnessPagePreviewsAndAppliesTheLibrarysLevels) {
  imaging::Dib* image = LoadImage(160, 120);
  ASSERT_EQ(manager->OpenFilter("EXPOSURE", -1), 1);
  auto* group = dynamic_cast<CExposureDlg*>(manager->GetFilter());
  ASSERT_NE(group, nullptr);
  // The brightness page is the group's second tab.
  group->GetTabCtrl()->tabBar()->setCurrentIndex(1);
  auto* page = dynamic_cast<CExposureBrightnessDlg*>(group->GetCurrentPage());
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->isVisible());
  EXPECT_EQ(caption.windowTitle().toStdString(), "編輯控制台 : 亮度");
  // The page's built-in presets are offered.
  EXPECT_EQ(page->GetPresets().GetCount(), 2);

  // The user types 40 into the brightness box: the editor renders a preview.
  CFancySlider* slider = page->GetDlgItem<CFancySlider>(CExposureBrightnessDlg::kBrightness);
  ASSERT_NE(slider, nullptr);
  slider->EditBox()->lineEdit()->selectAll();
  QTest::keyClicks(slider->EditBox()->lineEdit(), "40");
  EXPECT_EQ(page->GetBrightness(), 40);
  ASSERT_TRUE(WaitFor([&] { return tabs->GetPreviewPane()->HasResult() != 0; }));
  ASSERT_TRUE(WaitFor([&] { return Filter().GetButton(CFilterDlg::kApplyButton)->isEnabled(); }));

  // Apply: the committed picture is the library's levels of the image.
  imaging::LevelsParams params;
  params.brightness = 40;
  params.gamma = CExposureBrightnessDlg::GammaOf(50);
  const std::unique_ptr<imaging::Dib> expected(imaging::LevelsDib(image, params));
  ASSERT_NE(expected, nullptr);
  Filter().GetButton(CFilterDlg::kApplyButton)->Click();
  ASSERT_EQ(host.history.size(), 1u);
  EXPECT_EQ(Pixels(*host.history[0]), Pixels(*expected));
  EXPECT_NE(Pixels(*host.history[0]), Pixels(*image));
  // The application is the last-used preset, and the list goes to the store when the group
  // closes.
  EXPECT_EQ(page->GetPresets().GetSelectedName(), "上次使用");
  Filter().GetButton(CFilterDlg::kCancelButton)->Click();
  EXPECT_EQ(manager->GetFilter(), nullptr);
  foundation::RegKey key;
  ASSERT_EQ(
      key.OpenRead(platform::HKEY_CURRENT_USER, "Software\\Zav Systems\\ReziZiz\\Presets\\亮度"),
      0u);
  DWORD size = 0;
  const auto data = key.GetData("上次使用", &size);
  ASSERT_NE(data, nullptr);
  EXPECT_NE(std::string(reinterpret_cast<const char*>(data.get()), size)
                .find("<int id=\"Brightness\">40</int>"),
            std::string::npos);
}

TEST_F(EditorGroupsTest, AGroupReopensOnTheTabLastUsed) {
  FilterGroupTable::Current().Install("COLOR", [](int format, IFilterCB*) {
    return std::unique_ptr<IFilterBase>(new CopySheet(format, "Color"));
  });
  LoadImage(64, 48);
  ASSERT_EQ(manager->OpenFilter("COLOR", -1), 1);
  auto* sheet = dynamic_cast<CopySheet*>(manager->GetFilter());
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->GetTabCtrl()->GetCurSel(), 0);
  sheet->GetTabCtrl()->tabBar()->setCurrentIndex(2);
  EXPECT_EQ(caption.windowTitle().toStdString(), "編輯控制台 : C");
  Filter().GetButton(CFilterDlg::kCancelButton)->Click();
  ASSERT_EQ(manager->GetFilter(), nullptr);

  ASSERT_EQ(manager->OpenFilter("COLOR", -1), 1);
  sheet = dynamic_cast<CopySheet*>(manager->GetFilter());
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->GetCurrentPage(), &sheet->c);
  EXPECT_TRUE(sheet->c.isVisible());
}

TEST_F(EditorGroupsTest, GroupsWithoutBuiltPagesAreNotOffered) {
  LoadImage(64, 48);
  // Brightness takes the image; the slider-page groups take 24-bit colour only, the Artistic
  // group's edge effects 8-bit grey as well.
  EXPECT_EQ(manager->IsFilterSupported("EXPOSURE", 40), 1);
  EXPECT_EQ(manager->IsFilterSupported("EXPOSURE", 80), 0);
  for (const char* key : {"COLOR", "SHARPNESS", "NOISE", "REDEYE"})
    EXPECT_EQ(manager->IsFilterSupported(key, 40), 1) << key;
  // Sharpening alone takes 16-bit grey.
  EXPECT_EQ(manager->IsFilterSupported("SHARPNESS", 80), 1);
  EXPECT_EQ(manager->IsFilterSupported("COLOR", 80), 0);
  for (const char* key : {"DISTORT", "LIGHT", "ARTISTIC", "EFFECTS_COLOR"}) {
    EXPECT_EQ(manager->IsFilterSupported(key, 40), 1) << key;
    EXPECT_EQ(manager->IsFilterSupported(key, 80), 0) << key;
  }
  EXPECT_EQ(manager->IsFilterSupported("ARTISTIC", 72), 1);
  EXPECT_EQ(manager->IsFilterSupported("DISTORT", 72), 0);
}

}  // namespace
}  // namespace editor::test
