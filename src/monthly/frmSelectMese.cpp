#include "monthly/frmSelectMese.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <algorithm>
#include <exception>
#include <filesystem>
#include <initializer_list>
#include <new>
#include <stdexcept>
#include <vector>

#include "common/NumberText.h"
#include "common/Numbers.h"
#include "monthly/HistoryFolder.h"
#include "monthly/ReportFileBox.h"
#include "monthly/RunTimeError.h"
#include "monthly/StatsReport.h"
#include "monthly/frmSpecialMsgBox.h"
#include "platform/DocumentOpener.h"
#include "platform/FileDialogs.h"
#include "platform/Messages.h"
#include "platform/ProgramFolder.h"
#include "platform/QtPdfNotifier.h"
#include "platform/SettingsStore.h"
#include "platform/Twips.h"
#include "platform/TwipsRect.h"
#include "platform/Utf8Text.h"

namespace tarn {

namespace {

// Design measures, twips.
constexpr int kClientWidth = 4065;
constexpr int kClientHeight = 1350;
constexpr int kFirstYear = 2011;  // the first year of the year list

// Colours of the list of files read (0x00BBGGRR).
constexpr std::int32_t kBlack = 0;
constexpr std::int32_t kGreen = 65280;
constexpr std::int32_t kRed = 255;


// The cursor given back on every way out of a handler.
class CursorReset {
 public:
  explicit CursorReset(QWidget* w) : w_(w) {}
  ~CursorReset() { w_->unsetCursor(); }
  CursorReset(const CursorReset&) = delete;
  CursorReset& operator=(const CursorReset&) = delete;

 private:
  QWidget* w_;
};

// The dialog stays shown (Qt ends exec() of a hidden dialog) but its controls
// take no input while a handler runs. The controls, not the dialog: a
// disabled dialog would disable the boxes it parents too.
class Busy {
 public:
  Busy(std::initializer_list<QWidget*> controls, bool& flag) : controls_(controls), flag_(flag) {
    flag_ = true;
    for (QWidget* c : controls_) c->setEnabled(false);
  }
  ~Busy() {
    flag_ = false;
    for (QWidget* c : controls_) c->setEnabled(true);
  }
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;

 private:
  std::vector<QWidget*> controls_;
  bool& flag_;
};

// The width the title bar needs to show the whole caption: the text in the
// title font (the application's, bold, as window managers draw it) and room
// for the window's icon and up to three buttons, each about as wide as the bar
// is high (twice the font's line height).
int CaptionWidth(const QString& caption) {
  QFont font = QApplication::font();
  font.setBold(true);
  const QFontMetrics metrics(font);
  return metrics.horizontalAdvance(caption) + 4 * 2 * metrics.height();
}

}  // namespace

frmSelectMese::frmSelectMese(Shared& shared, SettingsStore& settings, Messages& messages, FileDialogs& dialogs,
                             DocumentOpener& opener, QWidget* parent)
    : QDialog(parent),
      shared_(shared),
      settings_(settings),
      messages_(messages),
      dialogs_(dialogs),
      opener_(opener),
      fontsFolder_(ProgramFolder() / "Fonts"),
      separator_(QLocale::system().decimalPoint().toStdString()) {
  setObjectName(QStringLiteral("frmSelectMese"));
  setWindowTitle(QString::fromUtf8(kSelectMeseCaption));
  setModal(true);
  // Wide enough for its caption; the controls keep their places, centred.
  const int width = std::max(TwipsToPixels(kClientWidth), CaptionWidth(windowTitle()));
  const int shift = (width - TwipsToPixels(kClientWidth)) / 2;
  auto place = [shift](int left, int top, int w, int h) { return TwipsRect(left, top, w, h).translated(shift, 0); };
  setFixedSize(width, TwipsToPixels(kClientHeight));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  QFont labelFont(QStringLiteral("Arial"));
  labelFont.setPointSizeF(9.75);
  labelFont.setBold(true);
  labAnno_ = new QLabel(QStringLiteral("Année:"), this);
  labAnno_->setObjectName(QStringLiteral("LabAnno"));
  labAnno_->setFont(labelFont);
  labAnno_->setGeometry(place(240, 120, 855, 255));
  labMese_ = new QLabel(QStringLiteral("Mois:"), this);
  labMese_->setObjectName(QStringLiteral("LabMese"));
  labMese_->setFont(labelFont);
  labMese_->setGeometry(place(2280, 120, 855, 255));

  cmbAnno_ = new QComboBox(this);
  cmbAnno_->setObjectName(QStringLiteral("cmbAnno"));
  cmbAnno_->setEditable(true);  // a year may be typed
  cmbAnno_->setInsertPolicy(QComboBox::NoInsert);
  cmbAnno_->setGeometry(place(240, 360, 1695, 315));
  cmbMese_ = new QComboBox(this);
  cmbMese_->setObjectName(QStringLiteral("cmbMese"));
  cmbMese_->setEditable(false);  // the month is the list's choice
  cmbMese_->setGeometry(place(2280, 360, 1695, 315));

  cmdOK_ = new QPushButton(QStringLiteral("Valider"), this);
  cmdOK_->setObjectName(QStringLiteral("cmdOK"));
  cmdOK_->setGeometry(place(240, 840, 1695, 375));
  cmdOK_->setAutoDefault(false);
  cmdCancel_ = new QPushButton(QStringLiteral("Annuler"), this);
  cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));
  cmdCancel_->setGeometry(place(2280, 840, 1695, 375));
  cmdCancel_->setAutoDefault(false);
  setTabOrder(cmbAnno_, cmbMese_);
  setTabOrder(cmbMese_, cmdOK_);
  setTabOrder(cmdOK_, cmdCancel_);

  connect(cmdOK_, &QPushButton::clicked, this, &frmSelectMese::cmdOK_Click);
  connect(cmdCancel_, &QPushButton::clicked, this, &frmSelectMese::cmdCancel_Click);

  Form_Load();
}

std::string frmSelectMese::get(std::string_view key) const { return settings_.get(key); }
void frmSelectMese::save(std::string_view key, const std::string& value) { settings_.set(key, value); }

void frmSelectMese::Form_Load() {
  const SettingReader reader = [this](std::string_view key) { return get(key); };
  const QDate today = QDate::currentDate();
  for (int y = kFirstYear; y <= today.year(); ++y) cmbAnno_->addItem(QString::number(y));
  const QString year = FromUtf8(YearText(reader, today.year()));
  const int yearIndex = cmbAnno_->findText(year);
  if (yearIndex >= 0) cmbAnno_->setCurrentIndex(yearIndex);
  cmbAnno_->setEditText(year);

  nameHotel_ = HotelName(reader);
  thresholds_ = LoadThresholdTexts(reader);
  for (int p = 0; p < kProbeCount; ++p) {
    names_[static_cast<std::size_t>(p)] = ReportProbeName(get(ProbeNameKey(p)), p);
  }

  for (const char* name : kMonthNames) cmbMese_->addItem(QString::fromUtf8(name));
  const int month = MonthSetting(reader, today.month());
  selectedMonth_ = std::to_string(month);
  cmbMese_->setCurrentIndex(month - 1);

  shared_.Info.ControllerNumber = ControllerNumberFromSettings(shared_.Info.ControllerNumber, reader);
  fexit_ = false;
}

void frmSelectMese::cmdCancel_Click() {
  fexit_ = false;
  QDialog::reject();
}

void frmSelectMese::reject() {
  if (busy_) return;  // the handler's own boxes are open; it ends the dialog itself
  cmdCancel_Click();
}

std::filesystem::path frmSelectMese::OpenFolder() {
  QString start = FromUtf8(get(kLogFolderInputKey));
  if (start.isEmpty()) {
    // Nothing chosen yet: the home folder for the next time; this time no preselection.
    save(kLogFolderInputKey, (QDir::homePath() + QLatin1Char('/')).toStdString());
  }
  const std::optional<QString> chosen = dialogs_.chooseFolder(QString::fromUtf8(kLogFolderTitle), start);
  if (!chosen || chosen->isEmpty()) return {};
  std::string stored = TrimBlanks(chosen->toStdString());
  while (stored.size() > 1 && stored.back() == '/') stored.pop_back();
  save(kLogFolderInputKey, stored);
  // The month is read from the folder remembered, the one the chart window reads.
  return std::filesystem::path(stored);
}

bool frmSelectMese::LoadMonthLogs(const std::filesystem::path& folder, int year, int month) {
  // A folder that cannot be read is one failure, not a month of missing days.
  if (const std::optional<MonthLoadError> problem = CheckHistoryFolder(folder)) {
    messages_.information(FromUtf8(ErrorNumberText(problem->number, problem->description)));
    return false;
  }
  setCursor(Qt::WaitCursor);
  MonthLoad load = LoadMonthStats(folder, shared_.ControllerAddress, year, month, [this](const HistoryFileEntry& e) {
    if (e.verdict == FileVerdict::Incomplete) {
      messages_.show(MessageIcon::Warning, MessageButtons::Ok, QString::fromUtf8(kIncompleteFileText), QString());
    }
  });
  unsetCursor();
  if (load.error) {
    messages_.information(FromUtf8(ErrorNumberText(load.error->number, load.error->description)));
    return false;
  }
  stats_ = std::move(load.stats);

  frmSpecialMsgBox list(this);
  list.ClearMsg();
  list.setTitleMsg(QString::fromUtf8(kFilesReadTitle));
  list.setSizeMsg(2 * stats_.days);
  list.setIndexMsg(1);
  for (const HistoryFileEntry& f : stats_.files) {
    list.AddMsg(FromUtf8(f.path.string()), kBlack, false);
    switch (f.verdict) {
      case FileVerdict::Ok: list.AddMsg(QStringLiteral("         OK\r\n"), kGreen, true); break;
      case FileVerdict::Incomplete: list.AddMsg(QStringLiteral("         INCOMPLET\r\n"), kRed, true); break;
      case FileVerdict::Failed: list.AddMsg(QStringLiteral("         FAILED\r\n"), kRed, true); break;
    }
  }
  list.RefreshRich();
  list.exec();
  if (list.ExitPush() == frmSpecialMsgBox::kCancel) {
    fexit_ = false;
    return false;
  }
  return true;
}

void frmSelectMese::cmdOK_Click() {
  if (busy_) return;
  Busy busy({cmbAnno_, cmbMese_, cmdOK_, cmdCancel_}, busy_);
  CursorReset cursor(this);
  try {
    runReport();
  } catch (const std::exception& ex) {
    const RunTimeError error = RunTimeErrorOf(ex);
    messages_.criticalAbortRetryIgnore(FromUtf8(error.text),
                                       QStringLiteral("Error Number") + FromUtf8(vbStr(error.number)));
  }
}

void frmSelectMese::runReport() {
  // The year may be typed; the month is the list's choice. Both are saved
  // first, whatever is refused next: the year as typed, once it reads as one.
  const QString yearText = cmbAnno_->currentText();
  const std::optional<int> year = ParseYear(yearText.toStdString());
  if (year) save(kYearKey, yearText.toStdString());
  const int index = cmbMese_->currentIndex();
  if (index >= 0 && index < 12) selectedMonth_ = std::to_string(index + 1);
  save(kMonthKey, selectedMonth_);
  if (!year) {
    messages_.critical(QStringLiteral("Année non valide: \"%1\"").arg(yearText));
    return;
  }
  const int month = std::stoi(selectedMonth_);

  // Thresholds before anything is asked or written, whatever the locale.
  std::string badKey, badText;
  const std::optional<Thresholds> thresholds = ParseThresholds(thresholds_, &badKey, &badText);
  if (!thresholds) {
    messages_.critical(FromUtf8("Seuil non valide: " + badKey + " = \"" + badText + "\""));
    return;
  }

  setCursor(Qt::UpArrowCursor);
  const std::filesystem::path folder = OpenFolder();
  unsetCursor();
  if (folder.empty()) return;

  if (!LoadMonthLogs(folder, *year, month)) return;

  const std::string monthName = kMonthNames.at(static_cast<std::size_t>(month - 1));
  const std::int32_t number = shared_.Info.ControllerNumber;
  const std::string reportFolder = get(kLogFolderKey);
  const std::string name = ProposedStatsReportName(number, monthName, *year, nameHotel_);
  const std::filesystem::path proposal =
      reportFolder.empty() ? std::filesystem::path(name) : std::filesystem::path(reportFolder) / name;
  const std::optional<std::filesystem::path> chosen = AskReportFile(dialogs_, messages_, proposal);
  if (!chosen) {
    // The report is given up: the dialog ends, fexit stays false.
    done(QDialog::Rejected);
    return;
  }
  reportFile_ = *chosen;
  std::string used = reportFile_.parent_path().string();
  if (used.empty() || used.back() != '/') used += '/';
  save(kLogFolderKey, used);

  setCursor(Qt::WaitCursor);
  StatsReportModel model;
  model.stats = &stats_;
  model.alarms = ComputeAlarms(stats_, *thresholds);
  model.controllerNumber = number;
  model.monthName = monthName;
  model.year = *year;
  model.hotel = nameHotel_;
  model.probeNames = names_;
  model.separator = separator_;
  QtPdfNotifier notifier(messages_);
  if (!WriteStatsReport(model, reportFile_, fontsFolder_, notifier, clock_)) {
    // Reported by the writer; nothing is flagged or opened and the dialog stays.
    fexit_ = false;
    return;
  }
  for (int p = 0; p < kProbeCount; ++p) {
    save(ProbeAlarmKey(p), AlarmFlagText(model.alarms.flag[static_cast<std::size_t>(p)]));
  }
  OpenFinishedReport(opener_, messages_, reportFile_);
  fexit_ = true;
  done(QDialog::Accepted);
}

}  // namespace tarn
