#include "platform/PrinterService.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace tarn {
namespace {

class QPrinterJob : public PrintJob {
 public:
  explicit QPrinterJob(std::unique_ptr<QPrinter> printer) : printer_(std::move(printer)) {}
  bool start() { return painter_.begin(printer_.get()); }
  ~QPrinterJob() override {
    if (painter_.isActive()) {
      printer_->abort();
      painter_.end();
    }
  }
  QPainter& painter() override { return painter_; }
  QRectF drawingArea() const override {
    QRectF r = printer_->pageRect(QPrinter::DevicePixel);
    return {0, 0, r.width(), r.height()};
  }
  double devicePerTwip() const override { return printer_->resolution() / 1440.0; }
  bool finish() override {
    if (!painter_.isActive()) return false;
    return painter_.end() && printer_->printerState() != QPrinter::Error;
  }

 private:
  std::unique_ptr<QPrinter> printer_;
  QPainter painter_;
};

}  // namespace

std::unique_ptr<PrintJob> StartPrintJob(std::unique_ptr<QPrinter> printer) {
  auto job = std::make_unique<QPrinterJob>(std::move(printer));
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
    if (!names.isEmpty()) current_ = names.constFirst();
  }
}

QStringList SystemPrinterService::printerNames() const { return QPrinterInfo::availablePrinterNames(); }

bool SystemPrinterService::setCurrentPrinter(const QString& name) {
  if (!printerNames().contains(name, Qt::CaseSensitive)) return false;
  current_ = name;
  return true;
}

std::unique_ptr<PrintJob> SystemPrinterService::begin(const QString& documentName) {
  if (current_.isEmpty()) return nullptr;
  QPrinterInfo info = QPrinterInfo::printerInfo(current_);
  if (info.isNull()) return nullptr;
  auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
  printer->setDocName(documentName);
  printer->setPageOrientation(orientation_);
  return StartPrintJob(std::move(printer));
}

}  // namespace tarn
