/*
 * Checks that a dialog control's own text serves as the pattern for showing a version: its %s is
 * replaced by the product version and an extra word. Version215 supplies the numbers, and Shown
 * runs one replacement in a new dialog and reads the control back.
 */
#include "foundation/controls/dialog_version_text.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/util/version_info.h"
#include "ui/dialog.h"
#include "ui/dialog_template.h"

namespace foundation {
namespace {

constexpr UINT kVersionControl = 1001;

VersionRecord Version215() {
  VersionRecord r;
  // Each field packs two 16-bit numbers, high half first: this one is 2.1, and the next has 5 in
  // its high half, the number shown in the brackets.
  r.productVersionMS = (2u << 16) | 1u;
  r.productVersionLS = 5u << 16;
  // The file version differs, so reading the wrong one shows.
  r.fileVersionMS = (9u << 16) | 9u;
  r.fileVersionLS = 9u << 16;
  return r;
}

std::string Shown(const std::string& controlText, const char* extra, bool* result) {
  ui::Dialog dialog(ui::tpl::Template(500, "v").Row(ui::tpl::Label(controlText, kVersionControl)));
  dialog.Create();
  VersionInfo module(Version215());
  *result = SetDlgItemVersionText(module, dialog, kVersionControl, extra);
  return dialog.GetDlgItemText(kVersionControl);
}

TEST(DialogVersionTextTest, TheControlsTextIsTheFormatOfTheProductVersion) {
  const std::string eighty(80, 'x');
  // A null and an empty extra both give ( 5), with the space kept. The limit of 80 counts the text
  // read, not the result: 78 letters and %s just fit and grow to 87 characters.
  struct Case {
    std::string control;
    const char* extra;
    std::string shown;
  } cases[] = {
      {"版號 %s", "Release", "版號 2.1 (Release 5)"},
      {"%s", nullptr, "2.1 ( 5)"},
      {"no place", "Release", "no place"},
      {"100%d %s %n", "", "100%d 2.1 ( 5) %n"},  // never read as a format
      // Only the first 80 characters are read: a placeholder after them is cut off.
      {eighty + "%s", "Release", eighty},
      {std::string(78, 'y') + "%s", "R", std::string(78, 'y') + "2.1 (R 5)"},
  };
  for (const Case& c : cases) {
    bool result = false;
    EXPECT_EQ(Shown(c.control, c.extra, &result), c.shown) << c.control;
    // A text without a placeholder still counts as success.
    EXPECT_TRUE(result);
  }
}

TEST(DialogVersionTextTest, AMissingControlOrVersionLeavesTheDialogAlone) {
  ui::Dialog dialog(ui::tpl::Template(500, "v").Row(ui::tpl::Label("%s", kVersionControl)));
  dialog.Create();
  VersionInfo module(Version215());
  EXPECT_FALSE(SetDlgItemVersionText(module, dialog, 4242, "Release"));
  VersionInfo none("/no/such/file");
  EXPECT_FALSE(SetDlgItemVersionText(none, dialog, kVersionControl, "Release"));
  EXPECT_EQ(dialog.GetDlgItemText(kVersionControl), "%s");
}

}  // namespace
}  // namespace foundation
