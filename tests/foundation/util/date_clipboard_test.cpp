// Dates on the clipboard with another program on the other side: the test starts its own X
// server (Xvfb) and runs the clipboard half in a second process of this executable that
// talks to it, with xclip as the other program.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "foundation/util/format_helpers.h"
#include "foundation/util/ui_helpers.h"
#include "test_env.h"
#include "ui/drag_drop.h"

extern char** environ;

namespace foundation {
namespace {

constexpr const char* kChildVariable = "PICORA_CLIPBOARD_CHILD";
// The X target of the private format, as the ui layer names registered formats.
QString PrivateTarget() {
  return QString::fromStdString(
      ui::MimeTypeOfFormat(ui::RegisterClipboardFormat("PicoraSYSTEMTIME")));
}

// Runs xclip with `input` on its standard input, keeping our own clipboard served meanwhile;
// answers its standard output.
QByteArray Xclip(const QStringList& args, const QByteArray& input = {}) {
  QProcess xclip;
  const bool reading = args.contains("-o");
  // xclip -i stays in the background to serve the selection: it must not hold our pipes.
  if (!reading) xclip.setStandardOutputFile(QProcess::nullDevice());
  xclip.start("xclip", args);
  EXPECT_TRUE(xclip.waitForStarted(5000));
  if (!input.isEmpty()) xclip.write(input);
  xclip.closeWriteChannel();
  QElapsedTimer t;
  t.start();
  while (xclip.state() != QProcess::NotRunning && t.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    xclip.waitForFinished(10);
  }
  EXPECT_EQ(xclip.state(), QProcess::NotRunning);
  return reading ? xclip.readAllStandardOutput() : QByteArray();
}

// Waits until the clipboard offers text (or not) and the private target (or not): xclip
// takes the selection in a process of its own, after the one we waited for has ended.
void WaitForTargets(bool text, bool privateBlock) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 3000) {
    const QString targets =
        QString::fromUtf8(Xclip({"-selection", "clipboard", "-o", "-t", "TARGETS"}));
    if (targets.contains("UTF8_STRING") == text &&
        targets.contains(PrivateTarget()) == privateBlock)
      break;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  // Let our side see the new owner before it asks for the data.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST(DateClipboardChild, ExchangesDatesWithXclip) {
  if (!std::getenv(kChildVariable)) GTEST_SKIP() << "runs only in the process DateClipboard starts";
  const SYSTEMTIME date{2004, 2, 0, 29, 13, 45, 30, 0};
  ASSERT_TRUE(CopyDateToClipboard(nullptr, date));
  const QByteArray block = Xclip({"-selection", "clipboard", "-o", "-t", PrivateTarget()});
  ASSERT_EQ(block.size(), 16);
  EXPECT_EQ(std::memcmp(block.constData(), &date, 16), 0);
  const QByteArray text = Xclip({"-selection", "clipboard", "-o", "-t", "UTF8_STRING"});
  EXPECT_EQ(text.toStdString(), FormatDateTime(date, true, true));
  SYSTEMTIME back;
  EXPECT_TRUE(PasteDateFromClipboard(nullptr, back));
  EXPECT_EQ(back.wYear, 2004);
  EXPECT_EQ(back.wDay, 29);
  EXPECT_EQ(back.wMinute, 45);

  // Text only, written by the other program.
  const SYSTEMTIME other{2007, 12, 0, 31, 23, 59, 58, 0};
  Xclip({"-selection", "clipboard", "-i"},
        QByteArray::fromStdString(FormatDateTime(other, true, true)));
  WaitForTargets(true, false);
  ASSERT_TRUE(PasteDateFromClipboard(nullptr, back));
  EXPECT_EQ(back.wYear, 2007);
  EXPECT_EQ(back.wMonth, 12);
  EXPECT_EQ(back.wDay, 31);
  EXPECT_EQ(back.wHour, 23);
  EXPECT_EQ(back.wMinute, 59);

  // A private block of the wrong size from another program is refused, not read past.
  Xclip({"-selection", "clipboard", "-t", PrivateTarget(), "-i"}, QByteArray(8, '\x07'));
  WaitForTargets(false, true);
  EXPECT_FALSE(PasteDateFromClipboard(nullptr, back));
  EXPECT_EQ(back, SYSTEMTIME{});

  Xclip({"-selection", "clipboard", "-i"}, "no date at all");
  WaitForTargets(true, false);
  EXPECT_FALSE(PasteDateFromClipboard(nullptr, back));
  EXPECT_EQ(back, SYSTEMTIME{});
}

TEST(DateClipboard, RoundTripsThroughAnotherProgram) {
  if (std::getenv(kChildVariable)) GTEST_SKIP();
  const int status = picora::test::RunOnPrivateXServer("DateClipboardChild.*", kChildVariable);
  ASSERT_NE(status, -1) << "Xvfb or the child process did not start";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the clipboard process failed";
}

TEST(DateClipboard, ParsesTheUsersDateTimeText) {
  const SYSTEMTIME date{2004, 10, 0, 6, 15, 30, 45, 0};
  SYSTEMTIME back;
  ASSERT_TRUE(ParseDateTimeText(FormatDateTime(date, true, true), back));
  EXPECT_EQ(back.wYear, 2004);
  EXPECT_EQ(back.wMonth, 10);
  EXPECT_EQ(back.wDay, 6);
  EXPECT_EQ(back.wHour, 15);
  EXPECT_EQ(back.wMinute, 30);
  ASSERT_TRUE(ParseDateTimeText("2004-10-06T15:30:45", back));
  EXPECT_EQ(back.wSecond, 45);
  EXPECT_FALSE(ParseDateTimeText("no date", back));
}

}  // namespace
}  // namespace foundation
