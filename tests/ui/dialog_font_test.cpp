/*
 * Checks which font a dialog template resolves to, and that a font given by the caller reaches a
 * dialog run by template id. The first test only resolves fonts; the second blocks in a modal
 * dialog, so a timer queued beforehand has to read the font and close it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QTimer>

#include "ui/dialog.h"
#include "ui/dialog_template.h"

namespace ui {
namespace {

TEST(TemplateFontTest, ShellFaceDefaultAndOwnFaces) {
  // The expected default is read from the running desktop, so the test does not depend on one
  // machine's font.
  const QFont desktop = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  struct Case {
    const char* what;
    DialogTemplate t;
    QString family;
    int points;
    bool bold, italic;
  } cases[] = {
      {"no font", tpl::Template(1), desktop.family(), desktop.pointSize(), false, false},
      {"shell face", tpl::Template(2).Font(kShellDialogFace, 9), desktop.family(), 9, false, false},
      {"own face", tpl::Template(3).Font("Noto Sans CJK TC", 11, 700, true), "Noto Sans CJK TC", 11,
       true, true},
  };
  for (const Case& c : cases) {
    const QFont f = ResolveTemplateFont(c.t);
    EXPECT_EQ(f.family(), c.family) << c.what;
    EXPECT_EQ(f.pointSize(), c.points) << c.what;
    EXPECT_EQ(f.bold(), c.bold) << c.what;
    EXPECT_EQ(f.italic(), c.italic) << c.what;
  }
}

TEST(TemplateFontTest, RunsATemplateByIdWithAFont) {
  EXPECT_EQ(DialogBoxWithTemplateFont(65001, nullptr), -1);
  RegisterDialogTemplate(65002,
                         [] { return tpl::Template(65002, "字").Font(kShellDialogFace, 8); });
  QFont shown;
  // The zero-delay timer fires inside the dialog's event loop. Without its EndDialog the call
  // below would not return.
  QTimer::singleShot(0, [&shown] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* d = dynamic_cast<Dialog*>(w); d && d->isVisible()) {
        shown = d->font();
        d->EndDialog(IDOK);
      }
    }
  });
  // This font wins over the template's own 8 points.
  const DialogFont font{"Noto Sans CJK TC", 12};
  EXPECT_EQ(DialogBoxWithTemplateFont(65002, nullptr, &font), IDOK);
  EXPECT_EQ(shown.family(), "Noto Sans CJK TC");
  EXPECT_EQ(shown.pointSize(), 12);
}

}  // namespace
}  // namespace ui
