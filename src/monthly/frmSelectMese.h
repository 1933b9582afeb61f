#pragma once
// frmSelectMese: the month selection dialog of the monthly statistics report
// ("CREATION"). "Valider" runs the report (MonthReportRun: the history folder,
// the month read, the list of files read, the PDF name, the report, the
// month's alarm flags, the report opened); the dialog answers its boxes and
// lists, and fexit() reads true once the report was written.

#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "common/HistoryFile.h"  // kIncompleteFileText
#include "link/Shared.h"
#include "monthly/MonthReportRun.h"
#include "monthly/MonthSettings.h"
#include "monthly/MonthStats.h"
#include "pdf/PdfNotifier.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace tarn {

class DocumentOpener;
class FileDialogs;
class Messages;
class SettingsStore;

inline constexpr const char* kSelectMeseCaption = "Sélectionnez le mois et ANNÉE";
inline constexpr const char* kFilesReadTitle = "Files traités:";

class frmSelectMese : public QDialog {
  Q_OBJECT

 public:
  frmSelectMese(Shared& shared, SettingsStore& settings, Messages& messages, FileDialogs& dialogs,
                DocumentOpener& opener, QWidget* parent = nullptr);

  // True once the report was written.
  bool fexit() const { return fexit_; }

  // Where the font metrics are read (the program folder's Fonts by default),
  // the decimal separator of the means (the system locale's by default) and
  // the clock of the PDF's creation date.
  void setFontsFolder(std::filesystem::path folder) { run_.fontsFolder = std::move(folder); }
  void setDecimalSeparator(std::string separator) { run_.separator = std::move(separator); }
  void setPdfClock(PdfClock clock) { run_.clock = std::move(clock); }

  // The fields the report reads, as the load set them.
  const std::string& SelectedMonth() const { return run_.selectedMonth; }
  const std::string& NameHotel() const { return run_.hotel; }
  const ThresholdTexts& thresholdTexts() const { return run_.thresholds; }
  const std::array<std::string, kProbeCount>& probeNames() const { return run_.probeNames; }
  const std::filesystem::path& ReportFile() const { return run_.reportFile(); }
  // The month last read ("Valider"), kept after the dialog closed.
  const MonthStats& dayStats() const { return run_.stats(); }

  void cmdOK_Click();      // "Valider"
  void cmdCancel_Click();  // "Annuler"

 protected:
  void reject() override;  // the close box and Escape are "Annuler"

 private:
  void Form_Load();
  // The run's hooks: the dialog's boxes, lists and cursor.
  void connectRun();
  // The list of files read; true for "OK".
  bool showFilesRead(const MonthStats& stats);
  std::string get(std::string_view key) const;
  void save(std::string_view key, const std::string& value);

  Shared& shared_;
  SettingsStore& settings_;
  Messages& messages_;
  FileDialogs& dialogs_;
  DocumentOpener& opener_;
  std::unique_ptr<PdfNotifier> notifier_;  // the writer's boxes
  MonthReportRun run_;

  QLabel* labAnno_ = nullptr;
  QLabel* labMese_ = nullptr;
  QComboBox* cmbAnno_ = nullptr;
  QComboBox* cmbMese_ = nullptr;
  QPushButton* cmdOK_ = nullptr;
  QPushButton* cmdCancel_ = nullptr;

  bool fexit_ = false;
  bool busy_ = false;
};

}  // namespace tarn
