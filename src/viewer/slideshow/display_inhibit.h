#pragma once
// Keeps the display awake and the screen saver away for the life of a full-screen show, and
// tells the show when the computer prepares to suspend. Missing services are ignored.
#include <QObject>
#include <functional>

namespace viewer {

class DisplayInhibit : public QObject {
  Q_OBJECT
 public:
  explicit DisplayInhibit(std::function<void()> onSuspend);
  ~DisplayInhibit() override;

 private slots:
  void OnPrepareForSleep(bool starting);

 private:
  std::function<void()> onSuspend_;
  unsigned cookie_ = 0;
  bool inhibited_ = false;
  bool watching_ = false;
};

}  // namespace viewer
