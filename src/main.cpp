// Picora's entry point. The application object takes over start-up once it exists;
// until then the program opens its main window and ends when it is closed.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Picora");
  QApplication::setOrganizationName("Picora");
  QMainWindow window;
  window.setWindowTitle("Picora");
  window.resize(1024, 700);
  window.show();
  return QApplication::exec();
}
