/*
 * Prints through Qt: begin() on the current printer builds a QPrinter that writes a PDF into a
 * temporary folder, wrapped in a QPrinterJob whose painter has already begun. The caller draws,
 * then finish() ends the painting and runs the send callback, which hands the PDF to CUPS.
 * PrintDocument chains begin, drawing and finish, and ProgramPrinters keeps one service for the
 * whole program.
 */
#include "platform/PrinterService.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>

#include "platform/CupsSubmit.h"

namespace tarn {
namespace {

// Owns the QPrinter and paints on it with one QPainter; start() must succeed before any other
// call, which StartPrintJob ensures by dropping a job that cannot start.
class QPrinterJob : public PrintJob {
 public:
  QPrinterJob(std::unique_ptr<QPrinter> printer, std::function<PrintResult()> send)
      : printer_(std::move(printer)), send_(std::move(send)) {}
  bool start() { return painter_.begin(printer_.get()); }
  ~QPrinterJob() override {
    // A job destroyed while it is still painting was never finished, so its print run is aborted
    // instead of completed.
    if (painter_.isActive()) {
      printer_->abort();
      painter_.end();
    }
  }
  QPainter& painter() override { return painter_; }
  QRectF drawingArea() const override {
    QRectF r = printer_->pageRect(QPrinter::DevicePixel);
    // The page rectangle is moved to the origin so that drawing coordinates begin at the printable
    // area's top-left corner.
    return {0, 0, r.width(), r.height()};
  }
  double devicePerTwip() const override { return printer_->resolution() / 1440.0; }
  bool newPage() override { return painter_.isActive() && printer_->newPage(); }
  PrintResult finish() override {
    // A second finish() sees an inactive painter and reports not ok with no reason, as does a
    // printer in error after the end; without a send callback, a clean end counts as printed.
    if (!painter_.isActive()) return {};
    if (!painter_.end() || printer_->printerState() == QPrinter::Error) return {};
    if (!send_) return {true, {}};
    return send_();
  }

 private:
  std::unique_ptr<QPrinter> printer_;
  std::function<PrintResult()> send_;
  QPainter painter_;
};

// A job for a system printer: the document is written into a PDF file of its
// own folder, then handed to the scheduler; the folder goes with the job.
std::unique_ptr<PrintJob> StartCupsJob(const QPrinterInfo& info, const QString& documentName,
                                       QPageLayout::Orientation orientation) {
  // The folder is shared so the callback below can keep it, and the PDF inside it, alive until the
  // job is destroyed.
  auto folder = std::make_shared<QTemporaryDir>();
  if (!folder->isValid()) return nullptr;
  const QString file = folder->filePath(QStringLiteral("job.pdf"));
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  printer->setOutputFormat(QPrinter::PdfFormat);
  printer->setOutputFileName(file);
  printer->setDocName(documentName);
  const QPageSize size = info.defaultPageSize();
  if (size.isValid()) printer->setPageSize(size);
  printer->setPageOrientation(orientation);
  const QString name = info.printerName();
  return StartPrintJob(std::move(printer), [folder, file, name, documentName]() -> PrintResult {
    const CupsSubmission sent = SubmitToCups(name, file, documentName);
    // A positive job number means the scheduler accepted the job; otherwise the submission's
    // reason is reported.
    if (sent.jobId > 0) return {true, {}};
    return {false, sent.reason};
  });
}

}  // namespace

std::unique_ptr<PrintJob> StartPrintJob(std::unique_ptr<QPrinter> printer, std::function<PrintResult()> send) {
  auto job = std::make_unique<QPrinterJob>(std::move(printer), std::move(send));
  if (!job->start()) return nullptr;
  return job;
}

PrinterService& ProgramPrinters() {
  static SystemPrinterService printers;
  return printers;
}

SystemPrinterService::SystemPrinterService() {
  current_ = QPrinterInfo::defaultPrinterName();
  if (current_.isEmpty()) {
    const QStringList names = printerNames();
    // With no system default, the first listed printer becomes current; with none installed,
    // current_ stays empty and begin() refuses.
    if (!names.isEmpty()) current_ = names.constFirst();
  }
}

QStringList SystemPrinterService::printerNames() const { return QPrinterInfo::availablePrinterNames(); }

bool SystemPrinterService::setCurrentPrinter(const QString& name) {
  if (!printerNames().contains(name, Qt::CaseSensitive)) return false;
  current_ = name;
  return true;
}

PrintStart SystemPrinterService::begin(const QString& documentName) {
  if (current_.isEmpty()) return {};
  QPrinterInfo info = QPrinterInfo::printerInfo(current_);
  if (info.isNull()) {
    // Gone since it was chosen (deleted, renamed): the scheduler says why.
    QString why = MissingDestination(current_);
    if (why.isEmpty()) why = QStringLiteral("Imprimante introuvable : ") + current_;
    return {nullptr, why};
  }
  std::unique_ptr<PrintJob> job = StartCupsJob(info, documentName, orientation_);
  if (!job) return {nullptr, QStringLiteral("Document d'impression impossible \u00E0 cr\u00E9er")};
  return {std::move(job), {}};
}

QString PrintFailedText(const QString& reason) {
  QString text = QString::fromLatin1(kPrintFailedText);
  // The reason is trimmed, and a blank reason adds no second line.
  if (!reason.trimmed().isEmpty()) text += QLatin1Char('\n') + reason.trimmed();
  return text;
}

PrintResult PrintDocument(PrinterService& printers, const QString& documentName,
                          const std::function<bool(PrintJob&)>& draw) {
  PrintStart start = printers.begin(documentName);
  if (!start.job) return {false, start.reason};
  // A job whose drawing failed is dropped unsent (the job's end aborts it).
  if (!draw(*start.job)) return {};
  return start.job->finish();
}

}  // namespace tarn
