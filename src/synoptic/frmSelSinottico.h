#pragma once
// frmSelSinottico, the installation chooser: the installation types of the
// controller's family with a thumbnail of the selected one. "&Ok" records the
// choice in the shared values the synoptic reads and in the controller's row;
// "&Annuler", Escape and the close box leave both unchanged. The answer is in
// Shared::DialogResult (true = confirmed).

#include <QDialog>
#include <filesystem>
#include <functional>
#include <string>

#include "link/Shared.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace tarn {

class Messages;

class frmSelSinottico : public QDialog {
  Q_OBJECT
 public:
  // `programFolder` holds the folder Sinottico; the choice is stored in
  // `databaseFile` (the program's is ControllerDatabaseFile()).
  frmSelSinottico(Shared& shared, Messages& messages, std::filesystem::path programFolder,
                  std::filesystem::path databaseFile, QWidget* parent = nullptr);

  void cmdOK_Click();
  void cmdAnnulla_Click() { reject(); }
  // The installation picture of the selected type (absolute path).
  const std::string& picturePath() const { return picturePath_; }
  // Where a choice that could not be stored is reported ("Error Number: ..."
  // text); an information box by default. The synoptic shows a failure it has
  // already shown only once.
  void setFailureReporter(std::function<void(const std::string&)> report) { report_ = std::move(report); }

  // "&Annuler", Escape and the close box.
  void reject() override;

 private:
  void lstSinottico_Click();

  Shared& shared_;
  Messages& messages_;
  std::filesystem::path programFolder_;
  std::filesystem::path databaseFile_;
  std::string picturePath_;
  std::function<void(const std::string&)> report_;
  QLabel* image1_ = nullptr;
  QListWidget* list_ = nullptr;
  QPushButton* ok_ = nullptr;
};

}  // namespace tarn
