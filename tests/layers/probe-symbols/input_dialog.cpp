// A modal loop around RunModal: Qt's static input box.
#include <QInputDialog>

QString ProbeInputDialog(QWidget* self, const QString& t) { return QInputDialog::getText(self, t, t); }
