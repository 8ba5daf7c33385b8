#include "viewer/slideshow/slide_show_player.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QMouseEvent>
#include <QPointer>
#include <QWindow>
#include <memory>
#include <new>

#include "ui/ui_thread.h"
#include "viewer/slideshow/slide_media.h"
#include "viewer/slideshow/slide_show.h"
#include "viewer/slideshow/transitions.h"

namespace viewer {

namespace {

// A mouse that moves less than this many pixels (a table knocked) does not end a screen saver.
constexpr int kScreenSaverMouseSlack = 8;
// How many turns of the event loop a show's window may take to be shown.
constexpr int kStartRounds = 1000;

CSlideShowItem* MakeSlide(const PlayerShow& show, const PlayerSlide& from) {
  auto* slide = new (std::nothrow) CSlideShowItem(from.picture);
  if (!slide) return nullptr;
  slide->background = show.background;
  slide->SetHeader(from.header.text, from.header.useBackground, from.header.background,
                   from.header.align);
  slide->SetHeaderFont(from.header.font, from.header.textColor);
  slide->SetFooter(from.footer.text, from.footer.useBackground, from.footer.background,
                   from.footer.align);
  slide->SetFooterFont(from.footer.font, from.footer.textColor);
  slide->SetCaption(from.caption.text, from.caption.useBackground, from.caption.background,
                    from.caption.align);
  slide->SetCaptionFont(from.caption.font, from.caption.textColor);
  if (from.transition == -2) {
    // Any of the engine's effects: the slide starts at one chosen at random and the next
    // showing takes the next.
    std::vector<int> all;
    for (int i = 0; i < kTransitionCount; ++i) all.push_back(i);
    slide->SetTransitions(all, -1);
  } else {
    slide->SetTransition(from.transition);
  }
  if (show.withSound && !from.soundFile.empty()) slide->SetAudioFile(from.soundFile);
  return slide;
}

// The show fills the window the window system names (XScreenSaver's); without one it
// stays full screen on its own.
void EmbedIn(CSlideShow& engine, std::uintptr_t id) {
  QWindow* host = QWindow::fromWinId(WId(id));
  if (!host) return;
  engine.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  engine.winId();
  if (QWindow* own = engine.windowHandle()) {
    own->setParent(host);
    engine.setGeometry(QRect(QPoint(0, 0), host->geometry().size()));
  }
  // The host goes with the show (after the show's own window has left it).
  QObject::connect(&engine, &QObject::destroyed, host, &QObject::deleteLater);
}

std::unique_ptr<CSlideShow> MakeShow(const PlayerShow& show) {
  if (!CSlideShow::IsDirectXAvailable()) return nullptr;
  std::unique_ptr<CSlideShow> engine(new (std::nothrow) CSlideShow);
  if (!engine) return nullptr;
  engine->manual = show.manualAdvance;
  engine->autoAdvance = !show.manualAdvance;
  engine->repeat = show.repeat || show.screenSaver;
  engine->stretchImages = show.stretchImages;
  engine->autoHideControlBar = show.autoHideControlBar;
  engine->SetShowControlBar(show.screenSaver ? 0 : 1);
  bool sounds = false;
  for (const PlayerSlide& from : show.slides) {
    CSlideShowItem* slide = MakeSlide(show, from);
    if (!slide) return nullptr;
    sounds = sounds || !slide->GetAudioFile().empty();
    engine->AddSlide(slide);
  }
  engine->playEmbeddedAudio = sounds;
  engine->SetTransitionFrames(show.transitionQuality);
  engine->SetDelay(show.delayMs);
  if (!engine->Create(nullptr)) return nullptr;
  if (show.hostWindow) EmbedIn(*engine, show.hostWindow);
  return engine;
}

// Watches the running show: its end (the engine hides its window when it closes) ends the
// wait, and in screen-saver mode any key, click or real movement of the mouse closes it.
class ShowWatch : public QObject {
 public:
  ShowWatch(CSlideShow& show, bool screenSaver, QEventLoop& loop)
      : show_(&show), screenSaver_(screenSaver), loop_(loop) {
    show.installEventFilter(this);
    if (screenSaver) QCoreApplication::instance()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == show_ && event->type() == QEvent::Hide) {
      loop_.quit();
      return false;
    }
    if (!screenSaver_ || !show_ || show_->IsClosing()) return false;
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::MouseButtonPress:
        Close();
        return true;
      case QEvent::MouseMove: {
        const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        if (!seen_) {
          seen_ = true;
          first_ = at;
        } else if ((at - first_).manhattanLength() > kScreenSaverMouseSlack) {
          Close();
        }
        return false;
      }
      default:
        return false;
    }
  }

 private:
  // Queued: the engine closes outside the event being filtered.
  void Close() {
    ui::PostToUiThread(show_, [show = show_] {
      if (show) show->Close();
    });
  }

  QPointer<CSlideShow> show_;
  bool screenSaver_;
  QEventLoop& loop_;
  bool seen_ = false;
  QPoint first_;
};

// The show's music, beside the slides' own sounds: looped, or played once.
class BackgroundSound {
 public:
  BackgroundSound(const std::string& path, bool loop) : loop_(loop) {
    media_ = std::make_unique<SlideMedia>(
        path, nullptr, [this] { ui::PostToUiThread(&receiver_, [this] { OnEvent(); }); });
    if (media_->Ok()) media_->Run();
  }

 private:
  void OnEvent() {
    const int event = media_ ? media_->TakeEvent() : 0;
    if (event == kMediaComplete && loop_) {
      media_->Stop();
      media_->Run();
    }
  }

  QObject receiver_;
  std::unique_ptr<SlideMedia> media_;
  bool loop_;
};

class EngineSlideShowPlayer : public SlideShowPlayer {
 public:
  int Play(PlayerShow show) override {
    std::unique_ptr<CSlideShow> engine = MakeShow(show);
    if (!engine) return 1;
    std::unique_ptr<BackgroundSound> music;
    if (show.withSound && !show.backgroundSound.empty())
      music = std::make_unique<BackgroundSound>(show.backgroundSound, show.loopBackgroundSound);
    QEventLoop loop;
    {
      // Gone before the engine: the engine's destruction sends its children's events through
      // the application's filters, where a watch would still look at the half-destroyed show.
      ShowWatch watch(*engine, show.screenSaver, loop);
      engine->show();
      if (!engine->IsClosing()) loop.exec();
    }
    music.reset();
    engine.reset();
    return 0;
  }

  QImage FirstFrame(PlayerShow show) override {
    show.withSound = false;
    std::unique_ptr<CSlideShow> engine = MakeShow(show);
    if (!engine) return {};
    engine->show();
    // The show draws its first slide as it starts (its window's first show, at once on most
    // platforms); a show that cannot start closes instead.
    for (int round = 0; round < kStartRounds && !engine->IsRunning() && !engine->IsClosing();
         ++round)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QImage frame = engine->IsRunning() ? engine->Frame() : QImage();
    engine->Close();
    return frame;
  }
};

}  // namespace

void RegisterSlideShowPlayer() {
  static EngineSlideShowPlayer player;
  SlideShowPlayerSlot() = &player;
}

}  // namespace viewer
