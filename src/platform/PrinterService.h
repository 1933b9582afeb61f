#pragma once
// The printers of the system and the program's current printer, which every
// later print job goes to until it is changed: the printer names in the
// system's order, the current printer (the system default at first), one
// program-wide page orientation, and print jobs. Tests use
// FakePrinterService (platform/testing), whose jobs are PDF files.

#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QPainter;
class QPrinter;

namespace tarn {

// What became of a print job.
struct PrintResult {
  bool ok = false;
  QString reason;  // when !ok: the print system's reason, if it gave one
};

inline const char* const kPrintFailedText = "Impression impossible";
// The text of the box of a print that failed: "Impression impossible", then
// the print system's reason on a line of its own when there is one.
QString PrintFailedText(const QString& reason);

// One document on one printer. Draw with painter() inside drawingArea() (device
// units, origin at the top-left corner of the printable area), then finish().
class PrintJob {
 public:
  virtual ~PrintJob() = default;
  virtual QPainter& painter() = 0;
  virtual QRectF drawingArea() const = 0;
  // Device units per twip (1440 twips an inch).
  virtual double devicePerTwip() const = 0;
  // Ends the page and starts the next; false when the device refused.
  virtual bool newPage() = 0;
  // Ends the document, which sends it to the printer; not ok when the
  // document could not be written or the print system did not take the job.
  virtual PrintResult finish() = 0;
};

// A job that started, or why it could not.
struct PrintStart {
  std::unique_ptr<PrintJob> job;  // nullptr when the job could not start
  QString reason;                 // then: why, in the print system's words when it gave some
};

class PrinterService {
 public:
  virtual ~PrinterService() = default;

  // Device names of the installed printers, in the system's order.
  virtual QStringList printerNames() const = 0;
  // The current printer's name; empty when no printer is installed.
  virtual QString currentPrinter() const = 0;
  // The first printer of that exact name becomes current; false (and nothing
  // changes) when none matches.
  virtual bool setCurrentPrinter(const QString& name) = 0;

  QPageLayout::Orientation orientation() const { return orientation_; }
  void setOrientation(QPageLayout::Orientation o) { orientation_ = o; }

  // A job on the current printer in the current orientation; no job when it
  // cannot start (no printer, a printer gone since it was chosen), with the reason.
  virtual PrintStart begin(const QString& documentName) = 0;

 protected:
  QPageLayout::Orientation orientation_ = QPageLayout::Portrait;
};

// The system's printers (QPrinterInfo). A job is written as a PDF document and
// handed to the CUPS scheduler, whose answer the job's end reports.
class SystemPrinterService : public PrinterService {
 public:
  SystemPrinterService();
  QStringList printerNames() const override;
  QString currentPrinter() const override { return current_; }
  bool setCurrentPrinter(const QString& name) override;
  PrintStart begin(const QString& documentName) override;

 private:
  QString current_;
};

// One document on the current printer: begins the job, lets `draw` paint its
// pages (false: it could not), and ends it. Not ok, with the reason, when the
// job could not start, the drawing failed or the print system refused it.
PrintResult PrintDocument(PrinterService& printers, const QString& documentName,
                          const std::function<bool(PrintJob&)>& draw);

// The program's one printer service (the system's printers): its current
// printer and orientation hold for every window that prints.
PrinterService& ProgramPrinters();

// A job over a prepared QPrinter (a system printer or a PDF file): starts
// painting on it; nullptr when QPainter cannot begin. `send`, when given, runs
// once the document is complete and says whether the print system took it.
std::unique_ptr<PrintJob> StartPrintJob(std::unique_ptr<QPrinter> printer,
                                        std::function<PrintResult()> send = {});

}  // namespace tarn
