#pragma once
// PrinterService for tests: a fixed list of printer names, every job written
// as a PDF file (QPrinter::PdfFormat) into a folder, a switch that makes the
// next jobs fail to start (with a reason), and a reason with which the print
// system refuses the next finished jobs.

#include <QString>
#include <QStringList>
#include <vector>

#include "platform/PrinterService.h"

namespace tarn {

class FakePrinterService : public PrinterService {
 public:
  FakePrinterService(QStringList names, QString folder);

  QStringList printerNames() const override { return names_; }
  QString currentPrinter() const override { return current_; }
  bool setCurrentPrinter(const QString& name) override;
  PrintStart begin(const QString& documentName) override;

  bool failStart = false;      // begin() starts no job...
  QString startFailure;        // ...and gives this reason
  QString refusal;             // not empty: finished jobs are refused with this reason
  std::vector<QString> files;  // the PDF files of the jobs begun, in order
  std::vector<QString> chosen; // every setCurrentPrinter() that matched, in order

 private:
  QStringList names_;
  QString folder_;
  QString current_;
};

}  // namespace tarn
