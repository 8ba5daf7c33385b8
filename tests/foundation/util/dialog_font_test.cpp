/*
 * Checks how a dialog template's font is replaced before the dialog is shown. A template is loaded
 * into a copy, the substitution changes face and size there, and the result is read back through
 * GetFont or from a real dialog. The double-byte switch is shared state that steers the
 * substitution, so the fixture turns it back on after each test.
 */
#include "foundation/util/dialog_font.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QTimer>

#include "ui/dialog.h"

namespace foundation {
namespace {

class DialogFontTest : public testing::Test {
 protected:
  void TearDown() override { SetDoubleByteEnabled(true); }
};

// Weight 700, italic and character set 136 are set on purpose: a substitution that rebuilt the
// whole font instead of changing face and size would lose them.
ui::DialogTemplate WithFont(const char* face, int points) {
  return ui::tpl::Template(7001, "測試").Font(face, points, 700, true, 136);
}

TEST_F(DialogFontTest, ShellDialogFaceFollowsTheInterfaceFontOnlyWithDoubleByteText) {
  const QFont gui = DefaultGuiFont();
  const std::string guiFace = gui.family().toStdString();
  const int guiPoints = gui.pointSize();
  // With double-byte text on, the shell face at 8 points takes the interface font's size as well,
  // while at 9 points just the face changes. Another face, or the switch turned off, leaves the
  // template as it was.
  struct Case {
    const char* face;
    int points;
    bool doubleByte;
    std::string expectedFace;
    int expectedPoints;
  } cases[] = {
      {"MS Shell Dlg", 8, true, guiFace, guiPoints},  {"MS Shell Dlg", 9, true, guiFace, 9},
      {"MS Shell Dlg", 8, false, "MS Shell Dlg", 8},  {"MS Shell Dlg", 9, false, "MS Shell Dlg", 9},
      {"MS Sans Serif", 8, true, "MS Sans Serif", 8},
  };
  for (const Case& c : cases) {
    SetDoubleByteEnabled(c.doubleByte);
    DialogTemplateCopy copy;
    ASSERT_TRUE(copy.Load(WithFont(c.face, c.points)));
    SubstituteDialogFont(copy);
    std::string face;
    int points = 0;
    ASSERT_TRUE(copy.GetFont(&face, &points));
    EXPECT_EQ(face, c.expectedFace) << c.face << c.points;
    EXPECT_EQ(points, c.expectedPoints) << c.face << c.points;
    // Weight, italic and character set stay as the template had them.
    EXPECT_EQ(copy.Template().font.weight, 700);
    EXPECT_TRUE(copy.Template().font.italic);
    EXPECT_EQ(copy.Template().font.charset, 136);
  }
}

TEST_F(DialogFontTest, TheChosenFaceShowsTraditionalChinese) {
  SetDoubleByteEnabled(true);
  for (int points : {8, 9}) {
    DialogTemplateCopy copy;
    copy.Load(WithFont("MS Shell Dlg", points));
    SubstituteDialogFont(copy);
    const QFont font = ui::ResolveTemplateFont(copy.Template());
    EXPECT_TRUE(QFontMetrics(font).inFontUcs4(U'確')) << font.family().toStdString();
  }
}

TEST_F(DialogFontTest, TemplatesWithoutAFontGetTheDefaultOne) {
  DialogTemplateCopy copy;
  EXPECT_FALSE(copy.SetFont("x", 8)) << "nothing loaded";
  copy.Load(ui::tpl::Template(7002));
  // Null outputs are allowed: the call then only tells whether the template has a font.
  EXPECT_FALSE(copy.GetFont(nullptr, nullptr));
  SubstituteDialogFont(copy);
  std::string face;
  int points = 0;
  ASSERT_TRUE(copy.GetFont(&face, &points));
  EXPECT_EQ(face, DefaultGuiFont().family().toStdString());
  EXPECT_GT(points, 0);
  EXPECT_EQ(copy.Template().font.weight, 400) << "a plain font around the new face";
  EXPECT_FALSE(copy.Template().font.italic);

  copy.SetFont(std::string(40, 'F'), 10);
  copy.GetFont(&face, &points);
  EXPECT_EQ(face, std::string(31, 'F')) << "a face holds 32 characters with its end";
}

TEST_F(DialogFontTest, RunsRegisteredTemplatesById) {
  EXPECT_EQ(DialogBoxWithFont(65000, nullptr), -1);
  EXPECT_FALSE(LoadDialogTemplateWithFont(65000));

  ui::RegisterDialogTemplate(7003, [] {
    return ui::tpl::Template(7003, "字型").Font("MS Shell Dlg", 9).Row(ui::tpl::Label("確定"));
  });
  const auto loaded = LoadDialogTemplateWithFont(7003);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->font.face, DefaultGuiFont().family().toStdString());

  QFont shown;
  const int result = DialogBoxWithFont(7003, nullptr, [&](ui::DialogTemplate t, QWidget* parent) {
    auto dialog = std::make_unique<ui::Dialog>(std::move(t), parent);
    // Kept for the timer below, since ownership of the dialog passes to the caller on return.
    ui::Dialog* raw = dialog.get();
    // The zero timer fires once an event loop runs, so EndDialog acts after this factory has
    // handed the dialog over, and its 42 must come back as the result of DialogBoxWithFont. The
    // font is noted first, while the dialog still exists.
    QTimer::singleShot(0, raw, [raw, &shown] {
      shown = raw->font();
      raw->EndDialog(42);
    });
    return dialog;
  });
  EXPECT_EQ(result, 42);
  EXPECT_EQ(shown.family().toStdString(), loaded->font.face);
  EXPECT_EQ(shown.pointSize(), 9);
}

}  // namespace
}  // namespace foundation
