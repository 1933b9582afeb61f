#pragma once
// frmEvenement, "Editer Evènements": the records of an event file one at a
// time, explained with the texts of the three message tables, and the printout
// of the whole file. Works on files only, never on the board.
//
// The rules live in EventFile, EventView and MessageTables; this window puts
// them on screen.

#include <QDialog>
#include <filesystem>

#include "common/HistoryFile.h"  // kProbeCount
#include "records/EventView.h"
#include "records/MessageTables.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tarn {

class FileDialogs;
class Messages;
class PrinterService;

class frmEvenement : public QDialog {
  Q_OBJECT
 public:
  // "&Imprime" prints on the current printer of `printers`.
  frmEvenement(Messages& messages, FileDialogs& dialogs, std::filesystem::path programFolder,
               PrinterService& printers, QWidget* parent = nullptr);
  ~frmEvenement() override;

  // What the window does on its first show: the message tables, then the open
  // box; a cancelled box closes the window.
  void Form_Activate();
  // The open box; the chosen path in `path`. False when it was cancelled.
  bool ChooseEventFile(std::filesystem::path& path);
  void LoadEventFile(const std::filesystem::path& path);
  void ShowEvent();

  // The handlers, also what the buttons do.
  void cmdOuvrir_Click();
  void cmdUP_Click();
  void cmdDW_Click();
  void Command1_Click();
  void cmmdAnnulla_Click();

  const EventBrowser& browser() const { return browser_; }
  const MessageTables& tables() const { return tables_; }

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  char decimal() const;

  Messages& messages_;
  FileDialogs& dialogs_;
  std::filesystem::path programFolder_;
  PrinterService& printers_;
  MessageTables tables_;
  EventBrowser browser_;
  bool activated_ = false;

  QLineEdit* txtEvenNum_ = nullptr;
  QLineEdit* txtData_ = nullptr;
  QLineEdit* txtOra_ = nullptr;
  QLineEdit* txtDefaut_ = nullptr;
  QLineEdit* txtS_[kProbeCount] = {};
  QLineEdit* txtFase_ = nullptr;
  QLineEdit* txtConsom_ = nullptr;
  QPlainTextEdit* Text1_ = nullptr;
  QLabel* lblNTarn_ = nullptr;
};

}  // namespace tarn
