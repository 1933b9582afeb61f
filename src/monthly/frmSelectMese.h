#pragma once
// frmSelectMese: the month selection dialog of the monthly statistics report
// ("CREATION"). "Valider" asks for the history folder, reads the month, lists
// the files read, asks for the PDF name, writes the report, saves the month's
// alarm flags and opens the report; fexit() then reads true.

#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "common/HistoryFile.h"  // kIncompleteFileText
#include "link/Shared.h"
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
inline constexpr const char* kLogFolderTitle = "Select Log Folder";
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
  void setFontsFolder(std::filesystem::path folder) { fontsFolder_ = std::move(folder); }
  void setDecimalSeparator(std::string separator) { separator_ = std::move(separator); }
  void setPdfClock(PdfClock clock) { clock_ = std::move(clock); }

  // The fields the report reads, as the load set them.
  const std::string& SelectedMonth() const { return selectedMonth_; }
  const std::string& NameHotel() const { return nameHotel_; }
  const ThresholdTexts& thresholdTexts() const { return thresholds_; }
  const std::array<std::string, kProbeCount>& probeNames() const { return names_; }
  const std::filesystem::path& ReportFile() const { return reportFile_; }
  // The month last read ("Valider"), kept after the dialog closed.
  const MonthStats& dayStats() const { return stats_; }

  void cmdOK_Click();      // "Valider"
  void cmdCancel_Click();  // "Annuler"

 protected:
  void reject() override;  // the close box and Escape are "Annuler"

 private:
  void Form_Load();
  // The history folder, chosen in the folder box; empty when cancelled.
  std::filesystem::path OpenFolder();
  // Reads the month and shows the list of files read; false on Cancel or on
  // an error (reported).
  bool LoadMonthLogs(const std::filesystem::path& folder, int year, int month);
  void runReport();
  std::string get(std::string_view key) const;
  void save(std::string_view key, const std::string& value);

  Shared& shared_;
  SettingsStore& settings_;
  Messages& messages_;
  FileDialogs& dialogs_;
  DocumentOpener& opener_;
  std::filesystem::path fontsFolder_;
  std::string separator_;
  PdfClock clock_ = localNow;

  QLabel* labAnno_ = nullptr;
  QLabel* labMese_ = nullptr;
  QComboBox* cmbAnno_ = nullptr;
  QComboBox* cmbMese_ = nullptr;
  QPushButton* cmdOK_ = nullptr;
  QPushButton* cmdCancel_ = nullptr;

  std::string selectedMonth_;
  std::string nameHotel_;
  ThresholdTexts thresholds_;
  std::array<std::string, kProbeCount> names_;
  std::filesystem::path reportFile_;
  MonthStats stats_;
  bool fexit_ = false;
  bool busy_ = false;
};

}  // namespace tarn
