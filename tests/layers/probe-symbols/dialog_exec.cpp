// A modal loop around RunModal: a dialog's own exec().
#include <QDialog>

int ProbeDialogExec() {
  QDialog dialog;
  return dialog.exec();
}
