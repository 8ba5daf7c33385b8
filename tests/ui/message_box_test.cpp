/*
 * Checks which buttons a type stands for, what a hook receives when it answers in place of the
 * box, and what a shown box returns. The message box hook is state shared between the tests: a
 * test that installs one keeps the previous hook and puts it back at its end. The last test
 * depends on that, since it needs real boxes on the screen.
 */
#include "ui/message_box.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "ui/string_ids.h"
#include "ui/window.h"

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
  // The icon bit is mixed in so that the lookup has to separate it from the button set:
  // MB_OKCANCEL | MB_ICONWARNING must still give {IDOK, IDCANCEL}.
  for (const auto& c : cases)
    EXPECT_EQ(ui::MessageBoxButtons(c.type | ui::MB_ICONWARNING), c.buttons) << c.type;

  ui::MessageBoxRequest seen;
  // The lambda holds a reference to the local `seen`, so it must be replaced before this test
  // returns.
  auto previous = ui::SetMessageBoxHook([&](const ui::MessageBoxRequest& r) {
    seen = r;
    return ui::IDNO;
  });
  EXPECT_EQ(ui::MessageBox(nullptr, ui::kIdsParseInt, 0, ui::MB_YESNO | ui::MB_ICONQUESTION),
            ui::IDNO);
  EXPECT_EQ(seen.text, "請輸入一個整數。");
  EXPECT_EQ(seen.caption, "Picora");  // no caption given: the program's title
  EXPECT_EQ(seen.type, ui::MB_YESNO | ui::MB_ICONQUESTION);
  ui::SetMessageBoxHook(previous);
}

// The shape of a lower layer's hook: a request with the owner's handle.
struct LowerRequest {
  HWND owner = nullptr;
  std::string text, caption;
  UINT type = 0;
};
std::function<int(const LowerRequest&)> g_lowerHook;
void SetLowerHook(std::function<int(const LowerRequest&)> hook) {
  g_lowerHook = std::move(hook);
}

TEST(MessageBox, FillsTheHookOfALowerLayer) {
  ui::FillMessageBoxHook(SetLowerHook);
  ASSERT_TRUE(g_lowerHook);
  ui::Wnd owner;
  // The start value matches neither expected result, so the first check passes only once the hook
  // has stored an owner.
  QWidget* seenOwner = reinterpret_cast<QWidget*>(1);
  auto previous = ui::SetMessageBoxHook([&](const ui::MessageBoxRequest& r) {
    seenOwner = r.owner;
    return ui::IDOK;
  });
  EXPECT_EQ(g_lowerHook({owner.GetSafeHwnd(), "文字", "標題", ui::MB_OKCANCEL}), ui::IDOK);
  EXPECT_EQ(seenOwner, &owner);
  EXPECT_EQ(g_lowerHook({reinterpret_cast<HWND>(std::uintptr_t(0x1234)), "x", "", ui::MB_OK}),
            ui::IDOK);
  EXPECT_EQ(seenOwner, nullptr);  // a handle that is no window gives no owner
  ui::SetMessageBoxHook(previous);
  // The global outlives the test, so the function stored in it is dropped here.
  g_lowerHook = nullptr;
}

// Without a hook the box is shown; the button pressed comes back as its id, and Escape
// answers Cancel where the set has one.
TEST(MessageBox, ShownBoxesAnswerTheButtonPressed) {
  // Must be called before the box opens, because MessageBox blocks until it is answered. The zero
  // timer then fires inside the box's own event loop, when the box is the active modal widget. The
  // text is captured by value, as `press` has long returned by then.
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
  EXPECT_EQ(ui::MessageBox(nullptr, "再試一次?", {}, ui::MB_RETRYCANCEL | ui::MB_ICONERROR),
            ui::IDRETRY);
  QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
  EXPECT_EQ(ui::MessageBox(nullptr, "取消?", {}, ui::MB_OKCANCEL), ui::IDCANCEL);
}

}  // namespace
