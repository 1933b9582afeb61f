// A modal loop around RunModal: Qt's static message box.
#include <QMessageBox>

void ProbeMessageBox(QWidget* self, const QString& t, const QString& x) { QMessageBox::warning(self, t, x); }
