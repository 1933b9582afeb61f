// A modal loop around RunModal: Qt's static file box.
#include <QFileDialog>

QString ProbeFileDialog(QWidget* self, const QString& t) { return QFileDialog::getOpenFileName(self, t); }
