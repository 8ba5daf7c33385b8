// The path box and the strip above the file list, in a real browser window over real folders
// of JPEGs (made by ImageMagick) and a real catalog: typed and chosen folders are browsed,
// what names no folder is refused with string 1252, the history of browsed folders survives
// the window ("HistPaths"), the box's keys, the painted scope of selective browsing and the
// full-screen button.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/app_messages.h"
#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "browser/browser_frame.h"
#include "browser/viewfilter/path_box.h"
#include "browser/viewfilter/view_filter_ctrl.h"
#include "browser_window_fixture.h"
#include "filelist/file_list_controller.h"
#include "filelist/file_list_ctrl.h"
#include "foundation/controls/theme.h"
#include "foundation/registry/reg_key.h"
#include "foundation/util/window_helpers.h"
#include "qt_environment.h"
#include "test_env.h"
#include "ui/draw.h"

namespace {

namespace fs = std::filesystem;
using picora::test::PumpUntil;

// `count` small JPEGs in `folder`, made in one ImageMagick run.
void MakePictures(const fs::path& folder, int count) {
  fs::create_directories(folder);
  std::string command = "convert";
  for (int i = 0; i < count; ++i) command += " -size 32x24 xc:red";
  command += " '" + (folder / "p_%d.jpg").string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
}

std::vector<std::string> StoredHistory() {
  std::vector<std::string> texts;
  foundation::ReadHistoryValue(app::kRegistryRoot, CPathBox::kHistoryValue, texts);
  return texts;
}

class PathBoxWindow : public browser_test::BrowserWindowFixture {
 protected:
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    OpenCatalog();
    root = picora::test::MakeTempDir("path-box");
    a = root / "A";
    b = root / "B c 照片";
    MakePictures(a, 2);
    MakePictures(b, 1);
    options.GetDisplayOptions().Access()->showTipOfDay = 0;
  }
  void TearDown() override {
    CloseWindow(browser);
    BrowserWindowFixture::TearDown();
  }
  void Open(const fs::path& folder) {
    browser = std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, &options, &colors});
    ASSERT_TRUE(browser->LoadFrame());
    browser->resize(1000, 700);
    browser->ShowFirstTime();
    browser->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(browser.get()));
    WaitFor(folder, [&] { browser->BrowsePath(folder.string()); });
  }
  // Runs `start` and waits until the window lists `folder`.
  void WaitFor(const fs::path& folder, const std::function<void()>& start) {
    start();
    const int expected =
        int(std::distance(fs::directory_iterator(folder), fs::directory_iterator{}));
    ASSERT_TRUE(PumpUntil(
        [&] { return ScopeFolder() == folder.string() && ListCount() == expected; }, 20000))
        << folder;
    // A browse from the box hands the keys to the list a moment later.
    ASSERT_TRUE(PumpUntil([&] { return !browser->HasTimer(CPathBox::kFocusListTimer); }));
  }
  int ListCount() const { return browser->GetFileListController()->GetItemCount(true); }
  std::string ScopeFolder() const {
    CDirRefTable folders;
    browser->GetViewFilter()->GetFolders(folders, false);
    return folders.size() == 1 && folders.front() ? folders.front()->GetPath() : std::string();
  }
  CViewFilterCtrl* Strip() const { return browser->GetViewFilter()->GetStrip(); }
  CPathBox* Box() const { return Strip()->GetPathBox(); }
  CMyComboBoxEx* Combo() const { return Box()->GetCombo(); }
  QLineEdit* Edit() const { return Combo()->lineEdit(); }
  std::string EditText() const { return Edit()->text().toStdString(); }
  std::vector<std::string> History() const {
    std::vector<std::string> texts;
    for (int i = 0; i < Combo()->GetCount(); ++i) texts.push_back(Combo()->GetLBText(i));
    return texts;
  }
  void FocusBox() {
    // A browse from the box hands the keys to the list a moment later.
    ASSERT_TRUE(PumpUntil([&] { return !browser->HasTimer(CPathBox::kFocusListTimer); }));
    // A closed pop-up leaves no active window behind it on the offscreen platform.
    if (!browser->isActiveWindow()) {
      browser->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(browser.get()));
    }
    // The window's return to active gives the focus back to the list first.
    ASSERT_TRUE(PumpUntil([&] {
      if (!Edit()->hasFocus()) Edit()->setFocus();
      return Edit()->hasFocus();
    })) << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                        : "none")
        << " popup " << (QApplication::activePopupWidget() ? "yes" : "no");
  }
  void Type(const std::string& text) {
    FocusBox();
    Edit()->clear();
    // Typed as the input method hands text over: QTest types ASCII keys only.
    for (const QChar c : QString::fromStdString(text)) {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
      QApplication::sendEvent(Edit(), &press);
    }
  }
  void TypeAndEnter(const std::string& text) {
    Type(text);
    QTest::keyClick(Edit(), Qt::Key_Return);
  }

  app::COptions options{"Software\\PicoraTest\\PathBox"};
  app::CPicoraColorManager colors;
  std::unique_ptr<CBrowser> browser;
  fs::path root, a, b;
};

TEST_F(PathBoxWindow, ATypedFolderIsListedAndLeadsTheHistory) {
  Open(a);
  EXPECT_EQ(EditText(), a.string());
  // Blanks and CJK are characters of the name like any other.
  WaitFor(b, [&] { TypeAndEnter(b.string()); });
  EXPECT_NE(browser->windowTitle().toStdString().find("B c 照片"), std::string::npos)
      << browser->windowTitle().toStdString();
  EXPECT_EQ(EditText(), b.string());
  EXPECT_EQ(History(), (std::vector<std::string>{b.string(), a.string()}));
  // The list takes the keys once the browse has started.
  ASSERT_TRUE(PumpUntil([&] { return browser->GetFileListController()->GetList()->hasFocus(); }));
  WaitFor(a, [&] { TypeAndEnter(a.string() + "/"); });
  EXPECT_TRUE(boxes.empty());
}

TEST_F(PathBoxWindow, WhatNamesNoFolderIsRefusedAndTheBoxShowsTheFolderAgain) {
  Open(a);
  // "A" would name a folder relative to the working folder.
  const fs::path working = fs::current_path();
  fs::current_path(root);
  struct Back {
    fs::path to;
    ~Back() { fs::current_path(to); }
  } back{working};
  const std::vector<std::string> refused = {
      (a / "p_0.jpg").string(),        // a file
      (root / "missing").string(),     // nothing there
      "",                              // nothing typed
      "A",                             // relative
      "~",                             // not expanded
      (a / "p_0.jpg").string() + "/",  // a file taken as a folder
  };
  for (const std::string& text : refused) {
    boxes.clear();
    TypeAndEnter(text);
    ASSERT_EQ(boxes.size(), 1u) << text << " scope " << ScopeFolder();
    EXPECT_EQ(boxes[0], app::FormatString(CPathBox::kStringCannotBrowse, text));
    EXPECT_EQ(EditText(), a.string()) << text;
    EXPECT_EQ(ScopeFolder(), a.string()) << text;
    EXPECT_EQ(History(), std::vector<std::string>{a.string()}) << text;
    EXPECT_TRUE(Edit()->hasFocus()) << text;
  }
}

TEST_F(PathBoxWindow, TheHistoryOutlivesTheWindowMostRecentFirstAndBounded) {
  const fs::path gone = root / "gone";
  MakePictures(gone, 1);
  Open(a);
  WaitFor(gone, [&] { TypeAndEnter(gone.string()); });
  WaitFor(b, [&] { TypeAndEnter(b.string()); });
  CloseWindow(browser);
  EXPECT_EQ(StoredHistory(), (std::vector<std::string>{b.string(), gone.string(), a.string()}));

  // A folder that can no longer be browsed does not come back.
  fs::remove_all(gone);
  Open(a);
  EXPECT_EQ(History(), (std::vector<std::string>{a.string(), b.string()}));

  // Twenty-two folders browsed: the twenty most recent are kept.
  std::vector<std::string> browsed;
  for (int i = 0; i < 22; ++i) {
    const fs::path folder = root / ("f" + std::to_string(i));
    fs::create_directories(folder);
    WaitFor(folder, [&] { browser->BrowseFolders({hub->GetItem(folder.string())}, 0); });
    browsed.insert(browsed.begin(), folder.string());
  }
  EXPECT_EQ(Combo()->GetCount(), 24);  // the list itself grows while the window lives
  CloseWindow(browser);
  browsed.resize(20);
  EXPECT_EQ(StoredHistory(), browsed);

  // "ClearHistoryOnExit": the next window starts with nothing but its own folder.
  options.GetBrowserOptions().Access()->clearHistoryOnExit = 1;
  Open(a);
  CloseWindow(browser);
  EXPECT_TRUE(StoredHistory().empty());
}

TEST_F(PathBoxWindow, AStoredHistoryCutShortIsReadWithinItsBytes) {
  // The value ends inside its second text, in the middle of a character: no terminator,
  // no closing zero. The cut text names no folder; the whole one comes back.
  const fs::path c = root / "C 照片";
  MakePictures(c, 1);
  std::string bytes = b.string() + '\0' + c.string();
  bytes.resize(bytes.size() - 2);
  {
    foundation::RegKey key;
    key.Open(platform::HKEY_CURRENT_USER, app::kRegistryRoot);
    ASSERT_EQ(key.SetBinary(CPathBox::kHistoryValue, reinterpret_cast<const BYTE*>(bytes.data()),
                            DWORD(bytes.size())),
              0u);
  }
  Open(a);
  EXPECT_EQ(History(), (std::vector<std::string>{a.string(), b.string()}));
}

TEST_F(PathBoxWindow, KeysEditTheTextOrLeaveTheBox) {
  Open(a);
  WaitFor(b, [&] { TypeAndEnter(b.string()); });
  // Escape gives the current path back and leaves the list as it was.
  Type("/no/such");
  QTest::keyClick(Edit(), Qt::Key_Escape);
  EXPECT_EQ(EditText(), b.string());
  EXPECT_EQ(History(), (std::vector<std::string>{b.string(), a.string()}));
  // The window's keys are the text's while it is typed: Backspace does not go up a folder.
  Edit()->end(false);
  QTest::keyClick(Edit(), Qt::Key_Backspace);
  QApplication::processEvents();
  EXPECT_EQ(Edit()->text(), QString::fromStdString(b.string()).chopped(1));
  EXPECT_EQ(ScopeFolder(), b.string());
  EXPECT_TRUE(Strip()->IsPathBoxFocused());
}

TEST_F(PathBoxWindow, AFolderChosenFromTheListIsBrowsedAndKeptOnce) {
  Open(a);
  WaitFor(b, [&] { TypeAndEnter(b.string()); });
  FocusBox();
  // F4 drops the list; Down and Enter choose the second entry.
  QTest::keyClick(Edit(), Qt::Key_F4);
  ASSERT_TRUE(PumpUntil([&] { return Combo()->IsDroppedDown(); }));
  QAbstractItemView* view = Combo()->view();
  view->setCurrentIndex(view->model()->index(1, 0));
  WaitFor(a, [&] { QTest::keyClick(view, Qt::Key_Return); });
  EXPECT_EQ(History(), (std::vector<std::string>{a.string(), b.string()}));
  // The current folder chosen again is browsed again, and stays one entry.
  Box()->DropDown();
  ASSERT_TRUE(PumpUntil([&] { return Combo()->IsDroppedDown(); }));
  view->setCurrentIndex(view->model()->index(0, 0));
  QTest::keyClick(view, Qt::Key_Return);
  ASSERT_TRUE(PumpUntil([&] { return ListCount() == 2; }));
  EXPECT_EQ(History(), (std::vector<std::string>{a.string(), b.string()}));
  // A list closed without a choice gives the current path back.
  Type("/typed");
  Box()->DropDown();
  ASSERT_TRUE(PumpUntil([&] { return Combo()->IsDroppedDown(); }));
  QTest::keyClick(view, Qt::Key_Escape);
  ASSERT_TRUE(PumpUntil([&] { return EditText() == a.string(); }));
  EXPECT_EQ(ScopeFolder(), a.string());
  EXPECT_TRUE(boxes.empty());
}

// The pixels of `image` in exactly `colour`: the glyphs' fully covered pixels.
int CountPixels(const QImage& image, QRgb colour) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) == colour ? 1 : 0;
  return count;
}

// `text` drawn as the strip draws it, in white on black, with the bold or the plain font.
QImage Reference(QSize size, const std::string& text, bool bold) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::black);
  QPainter painter(&image);
  QFont font = QApplication::font();
  font.setBold(bold);
  painter.setFont(font);
  painter.setPen(Qt::white);
  RECT area{25, 0, size.width(), size.height()};
  ui::DrawText(painter, text, area,
               ui::DT_SINGLELINE | ui::DT_VCENTER | ui::DT_NOPREFIX | ui::DT_END_ELLIPSIS);
  return image;
}

bool Near(QColor a, QColor b) {
  return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8 &&
         std::abs(a.blue() - b.blue()) <= 8;
}

TEST_F(PathBoxWindow, SelectiveBrowsingPaintsTheScopeInBoldInsteadOfTheBox) {
  Open(a);
  CViewFilter* filter = browser->GetViewFilter();
  filter->ToggleSelectiveBrowsing(true);
  ASSERT_TRUE(filter->IsSelectiveMode());
  browser->BrowseFolders({hub->GetItem(b.string())}, 0);
  ASSERT_TRUE(
      PumpUntil([&] { return ScopeFolder() == b.string() && !Strip()->GetText().empty(); }));
  EXPECT_FALSE(Box()->isVisible());
  EXPECT_EQ(Strip()->GetText(), filter->GetScopeText());
  EXPECT_EQ(Strip()->GetToolTipText().toStdString(), Strip()->GetText());
  // Browsing in selective mode records nothing.
  EXPECT_EQ(History(), std::vector<std::string>{a.string()});

  // The text from 25 pixels in, in the highlight-text colour and bold, on the gradient.
  const QImage strip = Strip()->grab().toImage();
  EXPECT_TRUE(Near(strip.pixelColor(2, 0), ui::ToQColor(foundation::GetSelectionColor())));
  EXPECT_TRUE(Near(strip.pixelColor(2, strip.height() - 1),
                   ui::ToQColor(ui::GetSysColor(ui::COLOR_HIGHLIGHT))));
  const QRgb text = ui::ToQColor(ui::GetSysColor(ui::COLOR_HIGHLIGHTTEXT)).rgb();
  int left = strip.width();
  for (int y = 0; y < strip.height(); ++y)
    for (int x = 0; x < strip.width(); ++x)
      if (strip.pixel(x, y) == text) left = std::min(left, x);
  EXPECT_GE(left, 25);
  EXPECT_LT(left, 25 + 4);
  const int drawn = CountPixels(strip, text);
  const int bold =
      CountPixels(Reference(strip.size(), Strip()->GetText(), true), qRgb(255, 255, 255));
  const int plain =
      CountPixels(Reference(strip.size(), Strip()->GetText(), false), qRgb(255, 255, 255));
  ASSERT_NE(bold, plain);
  EXPECT_LT(std::abs(drawn - bold), std::abs(drawn - plain))
      << drawn << " " << bold << " " << plain;

  // Leaving selective browsing brings the box back.
  filter->ToggleSelectiveBrowsing(true);
  ASSERT_TRUE(PumpUntil([&] { return Box()->isVisible(); }));
  EXPECT_TRUE(Strip()->GetText().empty());
}

TEST_F(PathBoxWindow, FullScreenShowsTheButtonThatLeavesIt) {
  Open(a);
  const int plain = Box()->width();
  EXPECT_EQ(plain, Strip()->width() - 10);
  ASSERT_TRUE(browser->SendCommand(VIEW_FULLSCREEN));
  QPushButton* button = Strip()->GetExitButton();
  ASSERT_TRUE(PumpUntil([&] { return button->isVisible(); }));
  EXPECT_EQ(button->text().toStdString(), "關閉全螢幕");
  EXPECT_EQ(Box()->width(), Strip()->width() - Strip()->GetButtonWidth() - 15);
  EXPECT_EQ(button->geometry(), QRect(Strip()->width() - Strip()->GetButtonWidth() - 6, 3,
                                      Strip()->GetButtonWidth(), 22));
  QTest::mouseClick(button, Qt::LeftButton);
  ASSERT_TRUE(PumpUntil([&] { return !button->isVisible(); }));
  EXPECT_FALSE(browser->isFullScreen());
  EXPECT_EQ(Box()->width(), Strip()->width() - 10);
}

}  // namespace
