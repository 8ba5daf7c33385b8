#include "ui/message_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include "ui/string_ids.h"

namespace {

TEST(MessageBox, ButtonSetsAndTheTestHook) {
  struct Case {
    UINT type;
    std::vector<int> buttons;
  };
  const Case cases[] = {
      {ui::MB_OK, {ui::IDOK}},
      {ui::MB_OKCANCEL, {ui::IDOK, ui::IDCANCEL}},
      {ui::MB_YESNO, {ui::IDYES, ui::IDNO}},
      {ui::MB_YESNOCANCEL, {ui::IDYES, ui::IDNO, ui::IDCANCEL}},
      {ui::MB_RETRYCANCEL, {ui::IDRETRY, ui::IDCANCEL}},
      {ui::MB_ABORTRETRYIGNORE, {ui::IDABORT, ui::IDRETRY, ui::IDIGNORE}},
  };
  for (const auto& c : cases) EXPECT_EQ(ui::MessageBoxButtons(c.type | ui::MB_ICONWARNING), c.buttons) << c.type;

  ui::MessageBoxRequest seen;
  auto previous = ui::SetMessageBoxHook([&](const ui::MessageBoxRequest& r) {
    seen = r;
    return ui::IDNO;
  });
  EXPECT_EQ(ui::MessageBox(nullptr, ui::kIdsParseInt, 0, ui::MB_YESNO | ui::MB_ICONQUESTION), ui::IDNO);
  EXPECT_EQ(seen.text, "請輸入一個整數。");
  EXPECT_EQ(seen.caption, "Picora");  // no caption given: the program's title
  EXPECT_EQ(seen.type, ui::MB_YESNO | ui::MB_ICONQUESTION);
  ui::SetMessageBoxHook(previous);
}

// Without a hook the box is shown; the button pressed comes back as its id, and Escape
// answers Cancel where the set has one.
TEST(MessageBox, ShownBoxesAnswerTheButtonPressed) {
  auto press = [](const QString& text) {
    QTimer::singleShot(0, [text] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      for (QAbstractButton* b : box->buttons())
        if (b->text() == text) b->click();
    });
  };
  press("否(&N)");
  EXPECT_EQ(ui::MessageBox(nullptr, "刪除嗎?", "Picora", ui::MB_YESNOCANCEL), ui::IDNO);
  press("重試(&R)");
  EXPECT_EQ(ui::MessageBox(nullptr, "再試一次?", {}, ui::MB_RETRYCANCEL | ui::MB_ICONERROR), ui::IDRETRY);
  QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
  EXPECT_EQ(ui::MessageBox(nullptr, "取消?", {}, ui::MB_OKCANCEL), ui::IDCANCEL);
}

}  // namespace
