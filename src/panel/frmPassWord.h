#pragma once
// "  PassWord": asks for one password. Enter in the box hands the typed text
// to PasswordText and closes the dialog; the close box leaves PasswordText empty.

#include <QDialog>

#include "link/Shared.h"

class QLineEdit;

namespace tarn {

class frmPassWord : public QDialog {
  Q_OBJECT
 public:
  explicit frmPassWord(Shared& shared, QWidget* parent = nullptr);

 private:
  Shared& shared_;
  QLineEdit* text1_;
};

}  // namespace tarn
