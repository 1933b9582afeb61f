// A modal loop around RunModal: an event loop run while a dialog shows.
#include <QDialog>
#include <QEventLoop>

void ProbeEventLoop(QDialog& dialog) {
  dialog.show();
  QEventLoop loop;
  QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
  loop.exec();
}
