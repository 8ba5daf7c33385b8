// The pump of a wizard whose job runs on the interface thread: while the job runs, input aimed
// at the page's own controls is dropped (a second click cannot start the job again from inside
// itself) while the sheet's buttons, Escape and every other event get through; afterwards the
// page takes input again.
#include "batch/dialog_pump.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "qt_environment.h"

namespace {

// A click on `button` as the window system delivers it: posted, not yet handled.
void PostClick(QPushButton* button) {
  const QPointF at = QRectF(button->rect()).center();
  const QPointF global = button->mapToGlobal(at);
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
    QCoreApplication::postEvent(
        button, new QMouseEvent(type, at, global, Qt::LeftButton,
                                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                Qt::NoModifier));
}

TEST(DialogPump, ThePageTakesNoInputWhileItsJobRuns) {
  QWidget sheet;
  auto* layout = new QVBoxLayout(&sheet);
  auto* page = new QWidget(&sheet);
  auto* start = new QPushButton("Start", page);
  (new QVBoxLayout(page))->addWidget(start);
  auto* cancel = new QPushButton("Cancel", &sheet);
  layout->addWidget(page);
  layout->addWidget(cancel);
  sheet.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
  int starts = 0, cancels = 0, escapes = 0;
  QObject::connect(start, &QPushButton::clicked, [&] { ++starts; });
  QObject::connect(cancel, &QPushButton::clicked, [&] { ++cancels; });
  struct EscapeSeen : QObject {
    int& count;
    explicit EscapeSeen(int& c) : count(c) {}
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape)
        ++count;
      return false;
    }
  } escapeSeen(escapes);
  start->installEventFilter(&escapeSeen);
  bool posted = false;
  QMetaObject::invokeMethod(
      &sheet, [&] { posted = true; }, Qt::QueuedConnection);

  PostClick(start);
  PostClick(cancel);
  QCoreApplication::postEvent(start,
                              new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " "));
  QCoreApplication::postEvent(
      start, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " "));
  QCoreApplication::postEvent(start,
                              new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  batch::PumpDialogMessages(page);
  EXPECT_EQ(starts, 0);
  EXPECT_EQ(cancels, 1);
  EXPECT_EQ(escapes, 1);
  EXPECT_TRUE(posted);

  // The job is over: the page is a page again.
  PostClick(start);
  QCoreApplication::processEvents();
  EXPECT_EQ(starts, 1);
}

}  // namespace
