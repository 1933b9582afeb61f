#pragma once
// "About": the program's name, version and the maker's contact text.

#include <QDialog>

namespace tarn {

class frmAbout : public QDialog {
  Q_OBJECT
 public:
  explicit frmAbout(QWidget* parent = nullptr);
};

}  // namespace tarn
