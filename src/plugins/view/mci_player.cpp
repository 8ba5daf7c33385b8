#include "plugins/view/mci_player.h"

#include <unistd.h>

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "resources/strings.h"
#include "ui/message_box.h"
#include "ui/string_ids.h"

namespace plugins {

namespace {

// Not a file the player can open: empty, missing or unreadable.
constexpr int kUnreadableError = QMediaPlayer::ResourceError;

// Plays through Qt Multimedia, the program's one way of playing sound (GStreamer on
// Debian). Only what can be known at once is checked before playing starts: the file and
// the back end; the back end reads the file while it plays, and a sound it then finds it
// cannot play ends with its error (EndError), which the player reports.
class MediaAudioOutput : public AudioOutput {
 public:
  ~MediaAudioOutput() override { Stop(); }

  bool Start(const std::string& path, std::function<void()> finished, int& error) override {
    Stop();
    const QFileInfo file(QString::fromStdString(path));
    if (!file.isFile() || !file.isReadable() || file.size() == 0) {
      error = kUnreadableError;
      return false;
    }
    auto player = std::make_unique<QMediaPlayer>();
    if (!player->isAvailable()) {
      error = kUnavailable;
      return false;
    }
    player_ = std::move(player);
    // Sound always goes to an output: without one the back end cannot pace it (with no
    // sound device it still plays to the end, silently).
    audio_ = std::make_unique<QAudioOutput>();
    player_->setAudioOutput(audio_.get());
    endError_ = 0;
    ended_ = false;
    QMediaPlayer* mine = player_.get();
    // The end is told from the event loop, never from inside the player's own signal: the
    // owner may well start the next sound, which deletes this player.
    const auto end = [this, mine, finished](int why) {
      if (ended_) return;
      ended_ = true;
      endError_ = why;
      QTimer::singleShot(0, mine, [finished] {
        if (finished) finished();
      });
    };
    QObject::connect(
        mine, &QMediaPlayer::errorOccurred, mine, [end](QMediaPlayer::Error why, const QString&) {
          end(why == QMediaPlayer::NoError ? int(QMediaPlayer::ResourceError) : int(why));
        });
    QObject::connect(mine, &QMediaPlayer::mediaStatusChanged, mine,
                     [end](QMediaPlayer::MediaStatus status) {
                       if (status == QMediaPlayer::InvalidMedia) end(QMediaPlayer::FormatError);
                     });
    QObject::connect(mine, &QMediaPlayer::playbackStateChanged, mine,
                     [end, mine](QMediaPlayer::PlaybackState state) {
                       if (state != QMediaPlayer::StoppedState) return;
                       end(mine->error() == QMediaPlayer::NoError ? 0 : int(mine->error()));
                     });
    player_->setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
    player_->play();
    return true;
  }

  void Stop() override {
    if (!player_) return;
    QObject::disconnect(player_.get(), nullptr, nullptr, nullptr);
    player_->stop();
    // An empty source lets go of the file now: the next annotation is written in its place.
    player_->setSource(QUrl());
    player_.reset();
    audio_.reset();
  }

  int EndError() const override { return endError_; }

 private:
  std::unique_ptr<QMediaPlayer> player_;
  std::unique_ptr<QAudioOutput> audio_;
  int endError_ = 0;
  bool ended_ = false;
};

AudioOutputFactory& Factory() {
  static AudioOutputFactory factory = [] { return std::make_unique<MediaAudioOutput>(); };
  return factory;
}

}  // namespace

bool ReplaceSoundFile(const std::string& target,
                      const std::function<bool(const std::string&)>& write) {
  if (target.empty() || !write) return false;
  const std::filesystem::path path(target);
  const std::string extension = path.extension().string();
  std::string pattern =
      (path.parent_path() / (path.stem().string() + ".XXXXXX" + extension)).string();
  const int fd = ::mkstemps(pattern.data(), int(extension.size()));
  if (fd < 0) return false;
  ::close(fd);
  std::error_code ec;
  if (!write(pattern)) {
    std::filesystem::remove(pattern, ec);
    return false;
  }
  std::filesystem::rename(pattern, target, ec);
  if (ec) {
    std::filesystem::remove(pattern, ec);
    return false;
  }
  return true;
}

AudioOutputFactory SetAudioOutputFactory(AudioOutputFactory factory) {
  AudioOutputFactory previous = std::move(Factory());
  Factory() = factory ? std::move(factory)
                      : AudioOutputFactory([] { return std::make_unique<MediaAudioOutput>(); });
  return previous;
}

CMCIPlayer::~CMCIPlayer() {
  ++*generation_;
  if (output_) output_->Stop();
}

bool CMCIPlayer::Play(QWidget* owner, const std::string& soundFile, const std::string& itemPath,
                      std::uint32_t itemSerial, Callback callback) {
  if (output_) output_->Stop();
  ++*generation_;
  Forget();
  callback_ = std::move(callback);
  output_ = Factory()();
  if (!output_) return false;
  int error = 0;
  const std::weak_ptr<int> watched = generation_;
  const int started = *generation_;
  const bool ok = output_->Start(
      soundFile,
      [this, watched, started] {
        const std::shared_ptr<int> alive = watched.lock();
        if (alive && *alive == started) OnFinished();
      },
      error);
  if (!ok && error == AudioOutput::kUnavailable) {
    output_.reset();
    return false;
  }
  if (!ok) {
    output_.reset();
    owner_ = owner;
    ReportCannotPlay(error);
    return false;
  }
  owner_ = owner;
  itemPath_ = itemPath;
  itemSerial_ = itemSerial;
  playing_ = true;
  if (callback_) callback_(kStarted);
  return true;
}

void CMCIPlayer::OnFinished() {
  // The sound ended by itself, or the back end found it cannot play it: the item is no
  // longer the one playing.
  const int error = output_ ? output_->EndError() : 0;
  playing_ = false;
  Forget();
  if (error) ReportCannotPlay(error);
  if (callback_) callback_(kStopped);
}

void CMCIPlayer::ReportCannotPlay(int error) const {
  std::string text = resources::LoadString(kCannotPlayString);
  const std::string::size_type mark = text.find("%d");
  if (mark != std::string::npos) text.replace(mark, 2, std::to_string(error));
  ui::MessageBox(owner_.data(), text, resources::LoadString(ui::kIdsAppTitle),
                 ui::MB_OK | ui::MB_ICONERROR);
}

void CMCIPlayer::Close() {
  ++*generation_;
  const bool had = playing_;
  if (output_) output_->Stop();
  output_.reset();
  playing_ = false;
  Forget();
  Callback callback = std::move(callback_);
  callback_ = nullptr;
  if (had && callback) callback(kClosed);
}

void CMCIPlayer::Forget() {
  itemPath_.clear();
  itemSerial_ = 0;
}

}  // namespace plugins
