#pragma once
// What a user would find cut off in a window shown at its size: a control that lies partly
// outside the widget holding it (inside a scroll area's view only where that view cannot
// scroll), or a control squeezed below the least size its text needs ("始(S" of "開始(S)").
//
// Windows are laid out with the fonts of the user's language: a Traditional Chinese desktop
// takes its interface font from Noto Sans CJK TC, taller and wider than the Latin font a test
// process gets by default. A fit test runs its body again in a child process with that
// language:
//
//   TEST(DialogFit, TheOptionsDialog) {
//     if (!picora::test::InChineseDesktop()) return;   // the parent: the child ran the body
//     ... open the dialog at its default size ...
//     EXPECT_THAT(picora::test::FitProblems(dialog), testing::IsEmpty());
//   }
#include <string>
#include <vector>

class QWidget;

namespace picora::test {

// One line per control that does not fit (its class, name, id or text, where it lies and
// what it needs); empty when every shown control of `root` fits.
std::vector<std::string> FitProblems(const QWidget* root);

// Runs the event loop's pending work until every widget of `root` keeps its geometry from one
// pass to the next: a page just shown may still have layout requests and zero-time timers in
// the queue, and on a busy machine one pass does not reach them all.
void SettleLayouts(const QWidget* root);

// True in the child process that runs the current test with LANG=zh_TW.UTF-8 (and no other
// locale variable), so Qt and fontconfig pick the fonts a Traditional Chinese user sees.
// In the calling process it starts that child, expects it to pass and answers false.
bool InChineseDesktop();

}  // namespace picora::test
