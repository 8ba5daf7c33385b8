#pragma once
// Answers modal dialogs as they open, in order: each step gets the dialog shown. A step is
// taken once per dialog, so a dialog left open is not answered twice.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>

namespace picora::test {

class DialogScript {
 public:
  using Step = std::function<void(QWidget*)>;
  DialogScript() {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start();
  }
  void Then(Step step) { steps_.push_back(std::move(step)); }
  std::size_t Left() const { return steps_.size(); }

 private:
  void Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) last_ = nullptr;  // the next dialog may take the address of the last one
    if (!modal || modal == last_ || steps_.empty()) return;
    last_ = modal;
    // A dialog on the stack is often made again at the same address before the timer sees the
    // gap between the two; its end is what frees the next one to be scripted.
    QObject::connect(modal, &QObject::destroyed, &timer_, [this, modal] {
      if (last_ == modal) last_ = nullptr;
    });
    Step step = std::move(steps_.front());
    steps_.pop_front();
    const bool failedBefore = testing::Test::HasFatalFailure();
    QPointer<QWidget> shown = modal;
    step(modal);
    // A step that stopped at a failed assertion left its dialog open, and the dialog's own
    // loop would hold the test there for ever (a whole program run in one process never
    // ends): the dialog is closed so the test ends with its failure.
    if (!failedBefore && testing::Test::HasFatalFailure() && shown) CloseModal(shown);
  }

  static void CloseModal(QWidget* modal) {
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
      dialog->reject();
    } else {
      modal->close();
    }
  }
  QTimer timer_;
  std::deque<Step> steps_;
  QWidget* last_ = nullptr;
};

}  // namespace picora::test
