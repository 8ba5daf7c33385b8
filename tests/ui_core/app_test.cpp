// The application object: idle processing that timers never restart, start-up and
// shut-down stages in their order, and a run that ends when the main window closes.
#include "ui/app.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QTimer>
#include <string>
#include <vector>

#include "ui/window.h"

namespace {

class CountingApp : public ui::App {
 public:
  bool OnIdle(LONG count) override {
    ui::App::OnIdle(count);
    if (count == 0) ++starts;
    return false;
  }
  int starts = 0;
};

class TickingWnd : public ui::Wnd {
 public:
  const ui::MessageMap& GetMessageMap() const override {
    static const auto map = ui::MessageMap::For<TickingWnd>(ui::Wnd::BaseMap())
                                .Message(ui::WM_APP + 1, &TickingWnd::OnPing)
                                .Timer(&TickingWnd::OnTimer);
    return map;
  }
  void OnTimer(UINT) {
    if (++ticks >= stopAt && loop) loop->quit();
  }
  LRESULT OnPing(WPARAM, LPARAM) {
    ++pings;
    if (loop) loop->quit();
    return 0;
  }
  int ticks = 0, stopAt = 0, pings = 0;
  QEventLoop* loop = nullptr;
};

// Runs a real event loop (idle needs one that can block) until the window stops it.
void RunLoop(TickingWnd& wnd) {
  QEventLoop loop;
  wnd.loop = &loop;
  // A safety net only: however slowly a busy machine delivers the ticks, the window ends the
  // loop first.
  QTimer::singleShot(120000, &loop, &QEventLoop::quit);
  loop.exec();
  wnd.loop = nullptr;
}

TEST(AppIdle, TimerTicksNeverRestartIdleButMessagesDo) {
  CountingApp app;
  TickingWnd wnd;
  wnd.SetTimer(1, 5);
  wnd.stopAt = 3;
  RunLoop(wnd);  // settles whatever earlier tests left in the queue
  const int settled = app.starts;
  wnd.stopAt = 30;
  RunLoop(wnd);
  ASSERT_GE(wnd.ticks, 30);
  EXPECT_EQ(app.starts, settled) << "timer ticks restarted idle processing";

  // A posted message is a new event: idle runs again once the queue is empty.
  wnd.PostMessage(ui::WM_APP + 1);
  RunLoop(wnd);  // ends at the ping, before idle; let the queue empty again
  wnd.stopAt = wnd.ticks + 3;
  RunLoop(wnd);
  EXPECT_EQ(wnd.pings, 1);
  EXPECT_EQ(app.starts, settled + 1);
  wnd.KillTimer(1);
}

struct StagedApp : ui::App {
  std::vector<std::string> log;
  void Stages(const std::string& failAt) {
    for (const char* name : {"channel", "settings", "windows"})
      AddStartupStage(name, [this, name, failAt] {
        log.push_back(std::string("start ") + name);
        return name != failAt;
      });
    for (const char* name : {"windows", "plug-ins", "channel"})
      AddShutdownStage(name, [this, name] { log.push_back(std::string("stop ") + name); });
  }
};

TEST(AppStages, StartUpStopsAtTheFirstFailureAndShutDownRunsOnceInOrder) {
  struct Case {
    std::string failAt;
    std::vector<std::string> log;
    int exitCode;
  };
  const Case cases[] = {
      {"settings",
       {"start channel", "start settings", "stop windows", "stop plug-ins", "stop channel"},
       1},
      {"channel", {"start channel", "stop windows", "stop plug-ins", "stop channel"}, 1},
  };
  for (const auto& c : cases) {
    StagedApp app;
    app.Stages(c.failAt);
    EXPECT_EQ(app.Run(), c.exitCode) << c.failAt;
    EXPECT_EQ(app.log, c.log) << c.failAt;
    EXPECT_EQ(app.GetFailedStage(), c.failAt);
    app.ExitInstance();  // shut-down stages run once only
    EXPECT_EQ(app.log.size(), c.log.size());
  }
}

class MainWnd : public ui::Wnd {
 public:
  bool refuse = false;
  int closeAsked = 0;

 protected:
  void closeEvent(QCloseEvent* e) override {
    ++closeAsked;
    if (refuse) e->ignore();
  }
};

TEST(AppRun, ClosingTheMainWindowEndsTheRunWhateverElseIsOpen) {
  StagedApp app;
  app.Stages("");
  MainWnd main;  // hidden, as a tray window is
  ui::Wnd other;
  bool timedOut = false;
  app.AddStartupStage("main window", [&] {
    app.SetMainWnd(&main);
    other.show();
    main.refuse = true;
    QTimer::singleShot(0, [&] {
      other.close();                         // another window closing ends nothing
      main.SendMessage(platform::WM_CLOSE);  // refused: the program keeps running
      QTimer::singleShot(0, [&] {
        main.refuse = false;
        main.SendMessage(platform::WM_CLOSE);
      });
    });
    QTimer::singleShot(3000, [&] {
      timedOut = true;
      QCoreApplication::exit(7);
    });
    return true;
  });
  EXPECT_EQ(app.Run(), 0);
  EXPECT_FALSE(timedOut);
  EXPECT_EQ(main.closeAsked, 2);
  EXPECT_EQ(app.log.back(), "stop channel");
  EXPECT_EQ(app.log.size(), 6u);
  app.SetMainWnd(nullptr);
}

TEST(AppRun, NoCloseEndsTheRunWhileWorkOnTheStackBlocksIt) {
  StagedApp app;
  app.Stages("");
  MainWnd main;
  bool timedOut = false;
  int closesWhileBlocked = 0;
  app.AddStartupStage("main window", [&] {
    app.SetMainWnd(&main);
    QTimer::singleShot(0, [&] {
      {
        ui::QuitBlocker busy;  // as a file operation pumping its progress window
        EXPECT_TRUE(ui::QuitBlocker::IsQuitBlocked());
        main.SendMessage(platform::WM_CLOSE);
        QCoreApplication::processEvents();
        closesWhileBlocked = main.closeAsked;
      }
      EXPECT_FALSE(ui::QuitBlocker::IsQuitBlocked());
      QTimer::singleShot(0, [&] { main.SendMessage(platform::WM_CLOSE); });
    });
    QTimer::singleShot(3000, [&] {
      timedOut = true;
      QCoreApplication::exit(7);
    });
    return true;
  });
  EXPECT_EQ(app.Run(), 0);
  EXPECT_FALSE(timedOut) << "the close after the work ends the run";
  EXPECT_EQ(closesWhileBlocked, 0) << "the window was not even asked";
  EXPECT_EQ(main.closeAsked, 1);
  app.SetMainWnd(nullptr);
}

TEST(AppRun, AMainWindowClosedDuringStartUpEndsTheRunBeforeTheEventLoop) {
  StagedApp app;
  app.Stages("");
  ui::Wnd main;
  app.AddStartupStage("kill", [&] {
    app.SetMainWnd(&main);
    main.SendMessage(platform::WM_CLOSE);  // a first start with only "/kill"
    return true;
  });
  bool looped = false;
  QTimer::singleShot(0, [&] { looped = true; });
  EXPECT_EQ(app.Run(), 0);
  EXPECT_FALSE(looped);
  EXPECT_EQ(app.log.back(), "stop channel");
  QCoreApplication::processEvents();
}

TEST(AppRun, ADestroyedMainWindowEndsTheRun) {
  StagedApp app;
  auto* main = new ui::Wnd;
  app.AddStartupStage("main window", [&] {
    app.SetMainWnd(main);
    QTimer::singleShot(0, [main] { delete main; });
    return true;
  });
  EXPECT_EQ(app.Run(), 0);
  EXPECT_EQ(app.GetMainWnd(), nullptr);
}

}  // namespace
