/*
 * The constructor makes the first listed name current, setCurrentPrinter accepts only a listed
 * name and logs it, and begin gives each job its own QPrinter writing a PDF into the folder.
 */
#include "platform/testing/FakePrinterService.h"

#include <QDir>
#include <QPrinter>

namespace tarn {

FakePrinterService::FakePrinterService(QStringList names, QString folder)
    : names_(std::move(names)), folder_(std::move(folder)) {
  if (!names_.isEmpty()) current_ = names_.constFirst();
}

bool FakePrinterService::setCurrentPrinter(const QString& name) {
  if (!names_.contains(name, Qt::CaseSensitive)) return false;
  current_ = name;
  chosen.push_back(name);
  return true;
}

PrintStart FakePrinterService::begin(const QString& documentName) {
  // An empty name list leaves no current printer, and then begin returns an empty PrintStart
  // before failStart is even looked at.
  if (current_.isEmpty()) return {};
  if (failStart) return {nullptr, startFailure};
  // Files are numbered from the jobs already begun: with two files recorded, the next job writes
  // job3.pdf; a failed start records no file.
  QString file = QDir(folder_).filePath(QStringLiteral("job%1.pdf").arg(files.size() + 1));
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  printer->setOutputFormat(QPrinter::PdfFormat);
  printer->setOutputFileName(file);
  printer->setDocName(documentName);
  printer->setPageOrientation(orientation_);
  files.push_back(file);
  if (refusal.isEmpty()) return {StartPrintJob(std::move(printer)), {}};
  // The refusal is captured by value here, so changing refusal later leaves jobs already begun
  // unaffected.
  return {StartPrintJob(std::move(printer), [reason = refusal]() { return PrintResult{false, reason}; }), {}};
}

}  // namespace tarn
