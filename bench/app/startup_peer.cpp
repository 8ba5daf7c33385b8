// The peer of the start-up benchmark: the least a Qt program does to show a main window. It
// ends at the first expose of its window, as the program does under
// PICORA_TEST_EXIT_AT_EXPOSE, so both are timed from exec to the same moment.
#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QWindow>
#include <cstdlib>

namespace {

class ExitAtFirstExpose : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose)
      if (auto* window = qobject_cast<QWindow*>(watched); window && window->isExposed())
        std::_Exit(0);
    return false;
  }
};

}  // namespace

int main(int argc, char* argv[]) {
  QApplication qt(argc, argv);
  ExitAtFirstExpose exitAtExpose;
  qt.installEventFilter(&exitAtExpose);
  QMainWindow window;
  window.resize(1024, 700);
  window.show();
  return QApplication::exec();
}
