#pragma once
// The assembled editor with the program's filter groups, for tests that open a group by key
// over ImageMagick pictures and drive its pages: pictures as the edited image, a page's result
// at full scale, its settings document, and the built-in presets it offers.
#include <gtest/gtest.h>

#include <QTabBar>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "../assembled_editor_fixture.h"
#include "editor/filters/filter_groups.h"
#include "filter_test_support.h"
#include "ui/controls/tab_ctrl.h"

namespace editor::test {

// A recorder of the built-in presets.
class PresetRecorder : public IDefaultConfigListSet {
 public:
  void AddPreset(const char* name, int size, const void* data) override {
    names.emplace_back(name);
    texts.emplace_back(static_cast<const char*>(data), std::size_t(size > 0 ? size - 1 : 0));
  }
  std::vector<std::string> names, texts;
};

inline std::unique_ptr<SettingsBlob> BlobOf(const std::string& text) {
  auto blob = std::make_unique<SettingsBlob>();
  blob->SetData(int(text.size()) + 1, text.c_str());
  return blob;
}

// The bytes of a picture's rows (without padding).
inline std::string RowBytes(const imaging::Dib& dib) {
  const std::size_t row = std::size_t(dib.GetWidth()) * std::size_t(dib.GetBitCount() / 8);
  std::string bytes;
  for (int y = 0; y < dib.GetHeight(); ++y)
    bytes.append(reinterpret_cast<const char*>(dib.RowFromTop(y)), row);
  return bytes;
}

// The largest difference of two pictures' bytes; 256 when their sizes differ.
inline int LargestDifference(const imaging::Dib& a, const imaging::Dib& b) {
  const std::string x = RowBytes(a), y = RowBytes(b);
  if (x.size() != y.size()) return 256;
  int most = 0;
  for (std::size_t i = 0; i < x.size(); ++i)
    most = std::max(most, std::abs(int(BYTE(x[i])) - int(BYTE(y[i]))));
  return most;
}

// Blue, green, red of 24-bit pixel (x, y from the top).
inline std::array<int, 3> Bgr(const imaging::Dib& dib, int x, int y) {
  const BYTE* p = dib.RowFromTop(y) + 3 * x;
  return {p[0], p[1], p[2]};
}

class FilterPagesTest : public AssembledEditorTest {
 protected:
  FilterPagesTest() {
    InstallFilterGroups(FilterGroupTable::Current());
    foundation::DeleteRegistryTree(platform::HKEY_CURRENT_USER, CTabFilterSheet::kLastUsedTabKey);
    foundation::DeleteRegistryTree(platform::HKEY_CURRENT_USER,
                                   "Software\\Zav Systems\\ReziZiz\\Presets");
    Attach();
  }
  ~FilterPagesTest() override {
    manager.reset();
    foundation::DeleteRegistryTree(platform::HKEY_CURRENT_USER,
                                   "Software\\Zav Systems\\ReziZiz\\Presets");
  }

  imaging::Dib* Use(std::unique_ptr<imaging::Dib> dib) {
    EXPECT_NE(dib, nullptr);
    if (!dib) return nullptr;
    images.push_back(std::move(dib));
    imaging::Dib* image = images.back().get();
    manager->SetImage(image);
    tabs->SetSavedImage(image);
    tabs->SetCurrentImage(image);
    return image;
  }
  // A picture `convert` makes from `arguments`, as the image under edit.
  imaging::Dib* Picture(const std::string& arguments, const std::string& name = "p.png") {
    const QImage picture = MakePicture(arguments, name);
    EXPECT_FALSE(picture.isNull()) << arguments;
    return picture.isNull() ? nullptr : Use(Dib24(picture));
  }
  // A 16-bit TIFF made by `convert`, as a 64-bit image (read through a 16-bit PNG of it).
  imaging::Dib* WidePicture(const std::string& arguments) {
    const std::string dir = picora::test::MakeTempDir("wide").string();
    if (!Shell("convert " + arguments + " -depth 16 '" + dir + "/wide.tif'") ||
        !Shell("convert '" + dir + "/wide.tif' -depth 16 'png48:" + dir + "/wide.png'"))
      return nullptr;
    const QImage picture(QString::fromStdString(dir + "/wide.png"));
    if (picture.isNull() || picture.depth() != 64) return nullptr;
    return Use(Dib64(picture));
  }

  // Opens the group of `key` on tab `tab`; the page shown, as a Page.
  template <class Page>
  Page* Open(const char* key, int tab) {
    if (!manager->GetFilter() && manager->OpenFilter(key, -1) != 1) return nullptr;
    sheet = dynamic_cast<CTabFilterSheet*>(manager->GetFilter());
    if (!sheet) return nullptr;
    sheet->GetTabCtrl()->tabBar()->setCurrentIndex(tab);
    return dynamic_cast<Page*>(sheet->GetCurrentPage());
  }

  // The page's result on `source` at scale num / den (preview flag 0), owned by the test.
  static std::unique_ptr<imaging::Dib> Run(CTabFilterPage* page, const imaging::Dib* source,
                                           int num = 1, int den = 1) {
    imaging::Dib* out = nullptr;
    RECT all{0, 0, source->GetWidth(), source->GetHeight()};
    int preview = 0;
    page->SetSourceImage(source);
    if (!page->Process(source, &out, &all, num, den, nullptr, 0, &preview)) return nullptr;
    return std::unique_ptr<imaging::Dib>(out);
  }

  static std::string Serialized(CTabFilterPage* page) {
    std::string text;
    page->Serialize(&text);
    return text;
  }

  // Reads `text` into the page; true when it was taken.
  static bool Read(CTabFilterPage* page, const std::string& text) {
    auto blob = BlobOf(text);
    return page->ReadSettings(blob.get()) == 1;
  }

  // Every built-in preset of the page loads, writes back as it was offered and applies to
  // `image`.
  static void ExpectPresetsLoadAndApply(CTabFilterPage* page, const imaging::Dib* image,
                                        std::size_t count) {
    PresetRecorder presets;
    page->GetDefaultPresets(&presets);
    ASSERT_EQ(presets.texts.size(), count) << page->GetDescription(0);
    for (std::size_t i = 0; i < presets.texts.size(); ++i) {
      EXPECT_FALSE(presets.names[i].empty());
      ASSERT_TRUE(Read(page, presets.texts[i])) << presets.texts[i];
      EXPECT_EQ(Serialized(page), presets.texts[i]);
      EXPECT_NE(Run(page, image), nullptr) << presets.texts[i];
    }
  }

  CTabFilterSheet* sheet = nullptr;
};

inline constexpr const char* kDocumentHead = "<?xml version=\"1.0\"?><command><name>";

// The document a page writes: command `name` with int parameters.
inline std::string IntDocumentText(const std::string& name,
                                   std::vector<std::pair<std::string, int>> values) {
  std::string text = std::string(kDocumentHead) + name + "</name><parameters>";
  for (const auto& [id, value] : values)
    text += "<int id=\"" + id + "\">" + std::to_string(value) + "</int>";
  return text + "</parameters></command>";
}

}  // namespace editor::test
