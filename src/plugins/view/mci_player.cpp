#include "plugins/view/mci_player.h"

#include <unistd.h>

#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "resources/strings.h"
#include "ui/message_box.h"
#include "ui/string_ids.h"

namespace plugins {

namespace {

constexpr int kUnreadableError = 2;

// Plays through sox's command-line player; the path is one argument, never a shell word.
class ProcessAudioOutput : public AudioOutput {
 public:
  ~ProcessAudioOutput() override { Stop(); }

  bool Start(const std::string& path, std::function<void()> finished, int& error) override {
    Stop();
    const QFileInfo file(QString::fromStdString(path));
    if (!file.isFile() || !file.isReadable() || file.size() == 0) {
      error = kUnreadableError;
      return false;
    }
    const QString player = QStandardPaths::findExecutable("play");
    if (player.isEmpty()) {
      error = kUnavailable;
      return false;
    }
    process_ = new QProcess;
    QPointer<QProcess> process = process_;
    QObject::connect(process_, &QProcess::finished, process_, [process, finished] {
      if (process) process->deleteLater();
      if (finished) finished();
    });
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_->start(player, {"-q", file.absoluteFilePath()});
    if (!process_->waitForStarted(3000)) {
      delete process_.data();
      process_ = nullptr;
      error = kUnavailable;
      return false;
    }
    return true;
  }

  void Stop() override {
    if (!process_) return;
    QProcess* process = process_.data();
    process_ = nullptr;
    process->disconnect();
    process->kill();
    process->waitForFinished(1000);
    delete process;
  }

 private:
  QPointer<QProcess> process_;
};

AudioOutputFactory& Factory() {
  static AudioOutputFactory factory = [] { return std::make_unique<ProcessAudioOutput>(); };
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
                      : AudioOutputFactory([] { return std::make_unique<ProcessAudioOutput>(); });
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
    std::string text = resources::LoadString(kCannotPlayString);
    const std::string::size_type mark = text.find("%d");
    if (mark != std::string::npos) text.replace(mark, 2, std::to_string(error));
    ui::MessageBox(owner, text, resources::LoadString(ui::kIdsAppTitle),
                   ui::MB_OK | ui::MB_ICONERROR);
    output_.reset();
    return false;
  }
  itemPath_ = itemPath;
  itemSerial_ = itemSerial;
  playing_ = true;
  if (callback_) callback_(kStarted);
  return true;
}

void CMCIPlayer::OnFinished() {
  // The sound ended by itself: the item is no longer the one playing.
  playing_ = false;
  Forget();
  if (callback_) callback_(kStopped);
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
