// A program around the window rules: a bare QApplication.
#include <QApplication>

int ProbeApplication(int argc, char** argv) {
  QApplication app(argc, argv);
  return QApplication::exec();
}
