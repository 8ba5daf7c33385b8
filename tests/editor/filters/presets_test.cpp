// The presets bar over the brightness page: built-in defaults, save, choose, delete, the
// last-used entry, the list in the registry, a store that refuses the key, and stored
// presets that are not what the page wrote.
#include <gtest/gtest.h>

#include <QTabBar>
#include <QTest>

#include "../../support/dialog_script.h"
#include "../../support/test_env.h"
#include "editor/controls/fancy_slider.h"
#include "editor/filters/filter_groups.h"
#include "filter_test_support.h"
#include "foundation/registry/reg_key.h"
#include "platform/process_state.h"
#include "resources/strings.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/edit.h"
#include "ui/message_box.h"

namespace editor::test {
namespace {

// The last part of the path is the key name the bar reports for this page, so the two have to
// change together.
constexpr const char* kPresetsKey = "Software\\Zav Systems\\ReziZiz\\Presets\\亮度";

// The values stored under the brightness page's key, in store order: name and bytes.
std::vector<std::pair<std::string, std::string>> StoredPresets() {
  // A key that does not exist and a key without values both give an empty vector. A test that must
  // tell them apart opens a new group and looks at its list instead.
  std::vector<std::pair<std::string, std::string>> values;
  HKEY key = nullptr;
  if (platform::RegOpenKeyEx(platform::HKEY_CURRENT_USER, kPresetsKey, platform::KEY_QUERY_VALUE,
                             &key) != 0)
    return values;
  // Both sizes are set anew for each value, because the call takes the room available in them and
  // leaves the length written. Any result but 0 ends the list.
  for (DWORD i = 0;; ++i) {
    char name[600];
    BYTE data[4096];
    DWORD nameSize = sizeof(name), dataSize = sizeof(data), type = 0;
    if (platform::RegEnumValue(key, i, name, &nameSize, &type, data, &dataSize) != 0) break;
    // The name is read up to its NUL, the data by its counted length, so a NUL stored at the end
    // of a preset is part of the string and of every comparison.
    values.emplace_back(name, std::string(reinterpret_cast<char*>(data), dataSize));
  }
  platform::RegCloseKey(key);
  // Sorting by name, then bytes, makes two snapshots comparable with == whatever order the values
  // were enumerated in.
  std::sort(values.begin(), values.end());
  return values;
}

// Each test starts with no presets and no remembered tab in the registry. Message boxes are
// answered by a hook and collected in boxes, so a test can count them and read their text.
class PresetsTest : public ::testing::Test {
 protected:
  PresetsTest() {
    foundation::DeleteRegistryTree(platform::HKEY_CURRENT_USER, CTabFilterSheet::kLastUsedTabKey);
    foundation::DeleteRegistryTree(platform::HKEY_CURRENT_USER,
                                   "Software\\Zav Systems\\ReziZiz\\Presets");
    // The hook reads answer when a box comes up, not when it is installed, so a test can switch
    // between Yes and No halfway through.
    previousHook = ui::SetMessageBoxHook([this](const ui::MessageBoxRequest& r) {
      boxes.push_back(r);
      return answer;
    });
    parent.resize(400, 500);
  }
  // The root is made writable here as well as in the test that locks it, since a failed ASSERT
  // leaves that test before its own line is reached. The hook holds this and must not outlive the
  // fixture.
  ~PresetsTest() override {
    platform::SetRegistryRootWritable(platform::HKEY_CURRENT_USER, true);
    ui::SetMessageBoxHook(previousHook);
  }
  // The Exposure group as the editor opens it, the user then choosing the brightness page
  // (the second tab).
  std::unique_ptr<CExposureDlg> Open() {
    auto group = std::make_unique<CExposureDlg>(40);
    cb.group = group.get();
    FilterInfo info;
    group->Initialize(&info, &cb);
    QWidget* window = nullptr;
    group->CreateWindow(&parent, &window);
    window->show();
    // Page() and Bar() depend on this step: they take whatever page is current.
    group->GetTabCtrl()->tabBar()->setCurrentIndex(1);
    return group;
  }
  // The cast is unchecked and holds only while the brightness tab is the current one, as Open
  // leaves it.
  static CExposureBrightnessDlg& Page(CExposureDlg& group) {
    return *static_cast<CExposureBrightnessDlg*>(group.GetCurrentPage());
  }
  static CPresetControlsDialog& Bar(CExposureDlg& group) { return Page(group).GetPresets(); }
  static std::vector<std::string> Names(CPresetControlsDialog& bar) {
    std::vector<std::string> names;
    for (int i = 0; i < bar.GetCount(); ++i) names.push_back(bar.GetText(i));
    return names;
  }
  // Save with the name typed into the prompt and OK.
  void SaveAs(CExposureDlg& group, const std::string& name) {
    // The answer is queued before OnSave, which runs the prompt and returns only once it is
    // closed.
    picora::test::DialogScript script;
    script.Then([name](QWidget* dialog) {
      auto* prompt = dynamic_cast<CPresetNameDlg*>(dialog);
      ASSERT_NE(prompt, nullptr);
      prompt->SetDlgItemText(CPresetNameDlg::kNameEdit, name);
      prompt->OnOK();
    });
    Bar(group).OnSave();
  }

  // Declared first, so it is set up before the other members and torn down after them.
  platform::OwnedProcessState state;
  RecordingFilterCB cb;
  QWidget parent;
  std::vector<ui::MessageBoxRequest> boxes;
  int answer = ui::IDYES;
  ui::MessageBoxHook previousHook;
};

TEST_F(PresetsTest, ShowsTheBuiltInPresetsWhenNothingIsStored) {
  auto group = Open();
  CPresetControlsDialog& bar = Bar(*group);
  EXPECT_EQ(Names(bar), (std::vector<std::string>{"加亮陰影", "增加對比"}));
  EXPECT_EQ(bar.GetList()->GetCurSel(), 0);
  EXPECT_TRUE(bar.GetList()->isEnabled());
  ASSERT_TRUE(bar.GetKeyName().has_value());
  EXPECT_EQ(*bar.GetKeyName(), "亮度");
  // Choosing a preset sets the page and tells the editor once (the pages opened before
  // told it of their own start).
  const int before = cb.Count("settings changed 0");
  // The first preset is already selected. Selecting it again and reporting the change must
  // together reach the editor exactly once.
  bar.GetList()->SetCurSel(0);
  bar.OnSelChange();
  EXPECT_EQ(Page(*group).GetGamma(), 71);
  EXPECT_EQ(cb.Count("settings changed 0"), before + 1);
}

TEST_F(PresetsTest, AppliedSettingsBecomeTheLastUsedEntryAndSurviveTheStore) {
  {
    auto group = Open();
    CExposureBrightnessDlg& page = Page(*group);
    // The two built-in presets and the last-used entry make three.
    page.SetValues(20, -10, 60);
    group->RememberLastUsed();
    EXPECT_EQ(Bar(*group).GetSelectedName(), "上次使用");
    EXPECT_EQ(Bar(*group).GetCount(), 3);
    // Applying again replaces the entry.
    page.SetValues(25, -10, 60);
    group->RememberLastUsed();
    EXPECT_EQ(Bar(*group).GetCount(), 3);
    // The block ends after this, destroying the group, so the list checked below can only have
    // come from the store.
    group->SavePresets();
  }
  const auto stored = StoredPresets();
  ASSERT_EQ(stored.size(), 3u);
  // A new group reads the list from the store, byte for byte, instead of the defaults.
  auto group = Open();
  CPresetControlsDialog& bar = Bar(*group);
  ASSERT_EQ(bar.GetCount(), 3);
  for (int i = 0; i < bar.GetCount(); ++i) {
    // Matched by name, not by index: the snapshot is sorted and the bar keeps its own order.
    const auto at = std::find_if(stored.begin(), stored.end(),
                                 [&](const auto& v) { return v.first == bar.GetText(i); });
    ASSERT_NE(at, stored.end()) << bar.GetText(i);
    int size = 0;
    const char* data = bar.GetBlob(i)->GetData(&size);
    EXPECT_EQ(std::string(data, std::size_t(size)), at->second);
  }
  // Saving a list that was only read must write the same names and bytes again.
  group->SavePresets();
  EXPECT_EQ(StoredPresets(), stored);
}

TEST_F(PresetsTest, MovingASliderAfterChoosingClearsTheSelectionAtApply) {
  auto group = Open();
  Bar(*group).GetList()->SetCurSel(1);
  Bar(*group).OnSelChange();
  RECT rect{0, 0, 2, 2};
  imaging::Dib source, *out = nullptr;
  source.Create(2, 2, 24);
  int flag = 1;
  group->Apply(&source, &out, &rect, 1, 1, nullptr, 0, &flag);
  // The result belongs to the caller, so each Apply is followed by a delete.
  delete out;
  EXPECT_EQ(Bar(*group).GetList()->GetCurSel(), 1);
  // The contrast stays at the 80 this preset sets. A difference in the other values is enough to
  // drop the selection, and only at the next Apply.
  Page(*group).SetValues(3, 80, 50);
  group->Apply(&source, &out, &rect, 1, 1, nullptr, 0, &flag);
  delete out;
  EXPECT_EQ(Bar(*group).GetList()->GetCurSel(), -1);
}

TEST_F(PresetsTest, SaveAsksBeforeReplacingANameThatDiffersOnlyInCase) {
  auto group = Open();
  Page(*group).SetValues(10, 0, 50);
  SaveAs(*group, "Foo");
  EXPECT_EQ(Bar(*group).GetSelectedName(), "Foo");
  EXPECT_TRUE(boxes.empty());
  // "foo" is the same value name in the store: the user is asked; No keeps "Foo".
  answer = ui::IDNO;
  // The page keeps brightness 30 through the refused save and the accepted one, so finding 30 in
  // the store at the end shows that the second save took the page's current settings.
  Page(*group).SetValues(30, 0, 50);
  SaveAs(*group, "foo");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, resources::LoadString(26604));
  EXPECT_EQ(boxes[0].type, ui::MB_YESNO | ui::MB_ICONQUESTION);
  EXPECT_EQ(Names(Bar(*group)), (std::vector<std::string>{"Foo", "加亮陰影", "增加對比"}));
  // Yes replaces it: one item of that name, with the new settings.
  answer = ui::IDYES;
  SaveAs(*group, "foo");
  EXPECT_EQ(Names(Bar(*group)), (std::vector<std::string>{"foo", "加亮陰影", "增加對比"}));
  group->SavePresets();
  const auto stored = StoredPresets();
  ASSERT_EQ(stored.size(), 3u);
  // Names compare as unsigned bytes, so "foo" sorts before the Chinese names, whose UTF-8 bytes
  // are all above 0x7F, and is stored[0].
  EXPECT_NE(stored[0].second.find("<int id=\"Brightness\">30</int>"), std::string::npos);
}

TEST_F(PresetsTest, ABlankNameIsRefusedAndALongOneKeptWhole) {
  auto group = Open();
  SaveAs(*group, "");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, resources::LoadString(26606));
  EXPECT_EQ(Bar(*group).GetCount(), 2);
  // A name holds 499 characters. Of the 502 typed, the final "xyz" is dropped and the rest must
  // come back from the store unchanged.
  const std::string longName(499, 'n');
  SaveAs(*group, longName + "xyz");
  EXPECT_EQ(Bar(*group).GetSelectedName(), longName);
  group->SavePresets();
  auto reopened = Open();
  EXPECT_EQ(Names(Bar(*reopened))[0], longName);
}

TEST_F(PresetsTest, DeleteAsksWithTheNameAndAnEmptiedListStaysEmpty) {
  {
    auto group = Open();
    CPresetControlsDialog& bar = Bar(*group);
    // Nothing was chosen, so this deletes the entry selected on opening, the first one. The
    // fixture's default answer is Yes.
    bar.OnDelete();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("加亮陰影"), std::string::npos);
    EXPECT_EQ(Names(bar), std::vector<std::string>{"增加對比"});
    // The next one is chosen and applied.
    EXPECT_EQ(Page(*group).GetContrast(), 80);
    bar.OnDelete();
    EXPECT_EQ(bar.GetCount(), 0);
    EXPECT_FALSE(bar.GetList()->isEnabled());
    // Saving an empty list has to leave the key itself in place, because without a key the next
    // group would show the built-in presets again.
    group->SavePresets();
  }
  // An empty key: an empty, disabled list and no defaults.
  auto group = Open();
  EXPECT_EQ(Bar(*group).GetCount(), 0);
  EXPECT_FALSE(Bar(*group).GetList()->isEnabled());
}

TEST_F(PresetsTest, AStoreThatRefusesTheKeyKeepsTheOldListAndSaysSoOnce) {
  {
    auto group = Open();
    group->SavePresets();
  }
  const auto before = StoredPresets();
  ASSERT_EQ(before.size(), 2u);
  auto group = Open();
  // The list now differs from the stored one, although it will again have two entries once the
  // last-used one is added. Only comparing names and bytes, as the final check does, can tell them
  // apart.
  Bar(*group).OnDelete();
  Page(*group).SetValues(5, 5, 55);
  group->RememberLastUsed();
  platform::SetRegistryRootWritable(platform::HKEY_CURRENT_USER, false);
  // Drops the question asked by OnDelete, so that the count below covers the save failures alone:
  // two failed saves, one box.
  boxes.clear();
  group->SavePresets();
  group->SavePresets();
  EXPECT_EQ(Bar(*group).IsSaveFailureReported(), 1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, resources::LoadString(26990));
  platform::SetRegistryRootWritable(platform::HKEY_CURRENT_USER, true);
  EXPECT_EQ(StoredPresets(), before);
}

TEST_F(PresetsTest, AGarbledStoredPresetChangesNothingItCannotRead) {
  // The command element is left open here; each case closes it or, as "cut short" does, breaks off
  // inside it.
  const std::string head = "<?xml version=\"1.0\"?><command><name>ExposureBrightness</name>";
  const struct {
    const char* label;
    std::string text;
    // Whether the blob's length counts the terminating NUL. The "no NUL" text is otherwise well
    // formed, yet its 40 must not be applied.
    bool withNul;
    // What the page must hold afterwards, starting from 10, 20, 30. A value that is missing or not
    // wholly a number leaves the old one. A number outside the range goes to the nearer end: 5000
    // gives 100 and -7 gives 0. One too large for an int does the same instead of wrapping.
    int brightness, contrast, gamma;
  } cases[] = {
      {"not XML", "brightness=40", true, 10, 20, 30},
      {"no NUL", head + "<parameters><int id=\"Brightness\">40</int></parameters></command>", false,
       10, 20, 30},
      {"empty", "", true, 10, 20, 30},
      {"cut short", head + "<parameters><int id=\"Bright", true, 10, 20, 30},
      {"missing values", head + "<parameters><int id=\"Gamma\">70</int></parameters></command>",
       true, 10, 20, 70},
      {"out of range",
       head + "<parameters><int id=\"Brightness\">5000</int><int id=\"Contrast\">-2147483648</int>"
              "<int id=\"Gamma\">-7</int></parameters></command>",
       true, 100, -100, 0},
      {"not numbers",
       head + "<parameters><int id=\"Brightness\">lots</int><int id=\"Gamma\">4x</int>"
              "</parameters></command>",
       true, 10, 20, 30},
      {"beyond every int",
       head + "<parameters><int id=\"Brightness\">-99999999999999999999999</int></parameters>"
              "</command>",
       true, -100, 20, 30},
  };
  auto group = Open();
  CExposureBrightnessDlg& page = Page(*group);
  for (const auto& c : cases) {
    // Reset for every case, or values left by the previous one could pass for a correct result.
    page.SetValues(10, 20, 30);
    SettingsBlob blob;
    // c_str() has a NUL right after the last character, so a length of size() + 1 stays within the
    // string.
    blob.SetData(int(c.text.size()) + (c.withNul ? 1 : 0), c.text.c_str());
    group->ReadSettings(&blob);
    EXPECT_EQ(page.GetBrightness(), c.brightness) << c.label;
    EXPECT_EQ(page.GetContrast(), c.contrast) << c.label;
    EXPECT_EQ(page.GetGamma(), c.gamma) << c.label;
  }
}

TEST_F(PresetsTest, FloatSettingsIgnoreADecimalComma) {
  ASSERT_TRUE(picora::test::UseGermanLocale());
  char probe[16];
  // Proves that the C library really prints a comma now; otherwise the checks below would pass
  // without testing anything.
  std::snprintf(probe, sizeof probe, "%.1f", 0.5);
  ASSERT_STREQ(probe, "0,5") << "the decimal comma is in force";
  CopyPage page("A");
  // 1.25 is exact in binary and in six decimals, so the value read back can be compared with ==.
  page.amount = 1.25;
  SettingsBlob blob;
  page.WriteSettings(&blob);
  const std::string text = blob.GetData();
  EXPECT_NE(text.find(">1.250000<"), std::string::npos) << text;
  CopyPage other("B");
  // Still under the German locale: a parser following it would stop at the point and read 1.
  other.ReadSettings(&blob);
  EXPECT_EQ(other.amount, 1.25);
  // The locale belongs to the whole process and would carry over into the tests that run next.
  std::setlocale(LC_ALL, "C");
}

}  // namespace
}  // namespace editor::test
