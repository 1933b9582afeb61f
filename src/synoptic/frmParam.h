#pragma once
// frmParam, "PARAMETRES ANOMALIES": the probes' display names, their low and
// high alarm thresholds and the hotel name that the monthly reports use, with
// the thresholds the last monthly report found crossed marked red. Everything
// lives in the settings store; "Valider" checks the thresholds' characters and
// saves, "Annuler" closes. Modal.

#include <QDialog>
#include <array>

#include "synoptic/Thresholds.h"

class QLineEdit;
class QPushButton;

namespace tarn {

class Messages;
class SettingsStore;

class frmParam : public QDialog {
  Q_OBJECT
 public:
  // The opening runs here: texts, then the red marks, then the names.
  frmParam(SettingsStore& settings, Messages& messages, QWidget* parent = nullptr);

  void cmdOK_Click();
  void cmdCancel_Click() { reject(); }

  // Marked boxes and "Valider" after a refused entry are painted this colour.
  static QColor markColour();
  bool isMarked(const QWidget* box) const;

 private:
  void Form_Load();
  ThresholdsForm form() const;
  void mark(QWidget* box, bool red);
  void settingsRefused();

  SettingsStore& settings_;
  Messages& messages_;
  std::array<QLineEdit*, kProbeCount> names_{};
  std::array<QLineEdit*, kProbeCount> min_{};
  std::array<QLineEdit*, kProbeCount> max_{};
  QLineEdit* hotel_ = nullptr;
  QPushButton* ok_ = nullptr;
};

}  // namespace tarn
