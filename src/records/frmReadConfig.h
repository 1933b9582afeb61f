#pragma once
// frmReadConfig, "  Read Configuration": the first 100 bytes of the data
// flash (the controller's configuration) as named parameters, laid out by
// Parlist.txt beside the program. The read runs before the window is shown.

#include <QDialog>
#include <filesystem>

#include "link/Shared.h"

class QPlainTextEdit;

namespace tarn {

class Messages;
class RequestEvents;
class RequestWaiter;

class frmReadConfig : public QDialog {
  Q_OBJECT
 public:
  frmReadConfig(Shared& shared, RequestEvents& events, Messages& messages, std::filesystem::path programFolder,
                QWidget* parent = nullptr);
  ~frmReadConfig() override;

  // Reads flash bytes 0..99 and fills the box (`ShowConfiguration`); a failed
  // read shows the header only and says so.
  void Form_Load();
  void cmdUscita_Click();

 private:
  Shared& shared_;
  Messages& messages_;
  std::filesystem::path programFolder_;
  RequestWaiter* waiter_ = nullptr;  // child of the window
  QPlainTextEdit* Text1_ = nullptr;
};

}  // namespace tarn
