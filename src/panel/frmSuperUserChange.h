#pragma once
// "  Super User Level": shows and changes SuperUserLevel. Unless "Only for this
// time" is ticked, the new level is also stored under SupUseLev.

#include <QDialog>

#include "link/Shared.h"

class QCheckBox;
class QLineEdit;

namespace tarn {

class Messages;
class SettingsStore;

class frmSuperUserChange : public QDialog {
  Q_OBJECT
 public:
  frmSuperUserChange(Shared& shared, SettingsStore& settings, Messages& messages, QWidget* parent = nullptr);

 private:
  void Command1_Click();

  Shared& shared_;
  SettingsStore& settings_;
  Messages& messages_;
  QLineEdit* txtLevel_;
  QCheckBox* check1_;
};

}  // namespace tarn
