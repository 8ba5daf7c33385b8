// The peer of the start-up benchmark: the least a Qt program does to show a main window,
// which then says so in the event log and ends.
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QMainWindow>
#include <cstdlib>
#include <cstring>

int main(int argc, char* argv[]) {
  QApplication qt(argc, argv);
  QMainWindow window;
  window.resize(1024, 700);
  window.show();
  QApplication::processEvents();
  if (const char* log = std::getenv("PICORA_TEST_EVENT_LOG")) {
    const int fd = ::open(log, O_WRONLY | O_CREAT | O_APPEND, 0600);
    [[maybe_unused]] ssize_t n = ::write(fd, "shown\n", 6);
    ::close(fd);
  }
  return 0;
}
