// The monthly chart window offscreen: opening, probe row, loads, toggles, zoom
// glue and the chart PDF, with recorded message boxes, save boxes and viewer.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <fstream>

#include "common/AtomicFile.h"
#include "common/SystemErrorText.h"
#include "HistoryFixture.h"
#include "common/HistoryFile.h"
#include "curves/plot/PlotWidget.h"
#include "link/Shared.h"
#include "monthly/frmCourbesMensile.h"
#include "platform/SettingsStore.h"
#include "platform/testing/FakeDocumentOpener.h"
#include "platform/testing/FakeFileDialogs.h"
#include "platform/testing/FakeMessages.h"
#include "support/Ci.h"
#include "support/Command.h"
#include "support/Unprivileged.h"
#include "support/FileBytes.h"
#include "support/WaitBounds.h"

namespace tarn {
namespace {

using monthlytest::TempFolder;

constexpr int kAddress = 1234;

std::string ReadFile(const std::filesystem::path& file) {
  return ::tarn::testing::FileBytes(file);
}

int Entries(const std::filesystem::path& folder) {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    (void)e;
    ++n;
  }
  return n;
}

// An encoder that starts but cannot write.
struct FailingEncoder : mIntelJPEGLibrary::JpegEncoder {
  std::int32_t Init() override { return 0; }
  std::int32_t Write(const mIntelJPEGLibrary::JpegImage&, std::FILE*) override { return 42; }
};

class ChartWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // The JPEG's private folder is made under TMPDIR: a folder of the test's own.
    qputenv("TMPDIR", QByteArray::fromStdString(temp_.path().string()));
    settings_ = std::make_unique<SettingsStore>(home_.path() / "settings.ini");
    settings_->set("Anno", "2026");
    settings_->set("Mese", "12");
    settings_->set("LogFolderInput", logs_.path().string());  // no trailing "/"
    settings_->set("LastMatricola", "4321");
    settings_->set("NameHotel", "Bellevue");
    const std::array<const char*, 5> defaults = {"S1", "SP", "S3", "S4", "S5"};
    for (int p = 0; p < 5; ++p) settings_->set("NomS" + std::to_string(p + 1), defaults[p]);
    shared_.ControllerAddress = kAddress;
    // Days 1..31 with S1 = 40 + day (highest 71), SP 57, S3..S5 20.
    monthlytest::WriteMonth(logs_.path(), kAddress, 2026, 12, [](int day, int) {
      monthlytest::Sample s;
      s.probes = {40 + day, 57, 20, 20, 20};
      return s;
    });
  }
  void TearDown() override { qunsetenv("TMPDIR"); }

  std::unique_ptr<frmCourbesMensile> Open() {
    auto w = std::make_unique<frmCourbesMensile>(shared_, *settings_, messages_, dialogs_, opener_);
    w->setHomeFolderForTests(home_.path());
    w->show();
    EXPECT_TRUE(testing::WaitFor([&] { return w->activated() && w->isVisible(); }, std::chrono::seconds(5)));
    QCoreApplication::processEvents();
    return w;
  }
  QPushButton* Button(frmCourbesMensile& w, const char* name) {
    auto* b = w.findChild<QPushButton*>(QString::fromLatin1(name));
    EXPECT_NE(b, nullptr) << name;
    return b;
  }
  static std::uint32_t BackColor(QPushButton* b) { return b->property("backColor").toUInt(); }
  // No PDF to be had: the button is off, and its handler asks for no file and writes none.
  void ExpectNoPdf(frmCourbesMensile& w) {
    QPushButton* pdf = Button(w, "CmdPDF");
    EXPECT_FALSE(pdf->isEnabled());
    QTest::mouseClick(pdf, Qt::LeftButton);
    w.CmdPDF_Click();
    EXPECT_TRUE(dialogs_.calls.empty());
    EXPECT_TRUE(opener_.opened.empty());
    EXPECT_EQ(Entries(out_.path()), 0);
  }

  // Open to the user nobody, for the cases that open the window as that user.
  monthlytest::OtherUsersFolder logs_, home_, temp_, out_;
  Shared shared_;
  std::unique_ptr<SettingsStore> settings_;
  FakeMessages messages_;
  FakeFileDialogs dialogs_;
  FakeDocumentOpener opener_;
};

TEST_F(ChartWindow, OpensMaximisedWhiteWithoutOwnerOrMinimiseButtonAndReadsTheMonth) {
  auto w = Open();
  EXPECT_EQ(w->windowTitle(), QString("Historique mensuel"));
  EXPECT_EQ(w->parent(), nullptr);
  EXPECT_TRUE(w->isModal());
  EXPECT_TRUE(w->windowState() & Qt::WindowMaximized);
  EXPECT_FALSE(w->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(w->palette().color(QPalette::Window), QColor(Qt::white));
  ASSERT_TRUE(w->monthLoaded());
  EXPECT_TRUE(messages_.boxes.empty());
  EXPECT_EQ(shared_.Info.ControllerNumber, 4321);  // from LastMatricola while 0
  const plot::PlotModel& m = w->plot()->model();
  EXPECT_EQ(m.title, "VELMOR -  Tarn Control - 4321 - Décembre");
  EXPECT_EQ(m.axis(plot::AxisId::X).caption, "Jour");
  EXPECT_EQ(m.axis(plot::AxisId::Left).caption, "Température");
  EXPECT_EQ(m.min(plot::AxisId::X), 0);
  EXPECT_EQ(m.max(plot::AxisId::X), 32);
  EXPECT_EQ(m.min(plot::AxisId::Left), 0);
  EXPECT_EQ(m.max(plot::AxisId::Left), 80);  // CInt(7.1) + 1 = 8
  ASSERT_EQ(m.curveCount(), 5u);
  EXPECT_EQ(m.curve(0).points.size(), 744u);
  EXPECT_EQ(m.curve(0).colour, 0xFFFF80u);  // cmdS1's MaskColor
  EXPECT_EQ(m.curve(1).colour, 0x0000FFu);
  EXPECT_EQ(w->currentFile(), logs_.path() / "1234_20261231.log");

  // The menus as tabled.
  auto* stampa = w->findChild<QAction*>("mnuStampa");
  auto* config = w->findChild<QAction*>("mnuConfigurazione");
  ASSERT_TRUE(stampa && config);
  EXPECT_EQ(stampa->text(), QString("&Imprimer ..."));
  EXPECT_FALSE(config->isEnabled());
  stampa->trigger();
  EXPECT_TRUE(messages_.boxes.empty());
  EXPECT_FALSE(w->findChild<QCheckBox*>("Check1")->isVisible());
  w->findChild<QAction*>("mnuUscita")->trigger();
  EXPECT_FALSE(w->isVisible());
}

TEST_F(ChartWindow, ProbesWithoutANameOfTheirOwnLoseButtonAndLabelButKeepTheirCurve) {
  struct Case {
    const char* key;
    const char* name;
    int probe;
    bool shown;
  };
  const Case cases[] = {
      {"NomS1", "S1", 0, false},       {"NomS1", "  S1  ", 0, false}, {"NomS1", "s1", 0, true},
      {"NomS2", "Pompe", 1, true},     {"NomS5", "", 4, false},       {"NomS3", "   ", 2, false},
  };
  const char* const buttons[] = {"cmdS1", "cmdSP", "cmdS3", "cmdS4", "cmdS5"};
  for (const Case& c : cases) {
    settings_->set(c.key, c.name);
    auto w = Open();
    SCOPED_TRACE(std::string(c.key) + "=\"" + c.name + "\"");
    EXPECT_EQ(Button(*w, buttons[c.probe])->isVisible(), c.shown);
    auto* label = w->findChild<QLabel*>(QStringLiteral("Label1_%1").arg(c.probe));
    EXPECT_EQ(label->isVisible(), c.shown);
    if (c.shown) {
      EXPECT_EQ(label->text(), QString::fromUtf8(c.name));
    }
    EXPECT_TRUE(w->plot()->model().curve(static_cast<std::size_t>(c.probe)).visible);
    settings_->set(c.key, std::string(1, 'S') + (c.probe == 1 ? "P" : std::to_string(c.probe + 1)));
  }
}

TEST_F(ChartWindow, WithoutAFolderItSaysSoAndOuvrirReadsTheMonthLater) {
  settings_->set("LogFolderInput", "");
  settings_->set("Anno", "");         // the current year
  settings_->set("Mese", "x");        // not a number: the current month
  settings_->set("LastMatricola", "abc");  // not a number: 0
  auto w = Open();
  EXPECT_FALSE(w->monthLoaded());
  EXPECT_EQ(w->plot()->model().title,
            std::string("VELMOR -  Tarn Control - 0 - ") +
                kMonthNames[static_cast<std::size_t>(QDate::currentDate().month() - 1)]);
  ASSERT_EQ(messages_.boxes.size(), 1u);
  EXPECT_EQ(messages_.boxes[0].text, QString("No Select Folder; Press CREATION for LOAD DATA.."));
  EXPECT_EQ(messages_.boxes[0].icon, MessageIcon::None);
  // Before a month is loaded the toggles and zoom buttons do nothing.
  QPushButton* s1 = Button(*w, "cmdS1");
  QTest::mouseClick(s1, Qt::LeftButton);
  w->ProbeToggle(0);
  EXPECT_EQ(BackColor(s1), 0xFFFF00u);
  QTest::mouseClick(Button(*w, "cmdnozoom"), Qt::LeftButton);
  EXPECT_EQ(w->plot()->model().max(plot::AxisId::Left), 200);
  // The later activation does not read again; only "&Ouvrir ..." does.
  w->hide();
  w->show();
  QCoreApplication::processEvents();
  EXPECT_EQ(messages_.boxes.size(), 1u);
  w->findChild<QAction*>("mnuApri")->trigger();
  EXPECT_EQ(messages_.boxes.size(), 2u);  // the folder is read at activation only
  EXPECT_FALSE(w->monthLoaded());
}

// A history folder the chart may not read (as the user nobody: root reads
// every folder), or a file in the folder's place: the report's error box,
// nothing drawn, and no PDF of a month that was never read.
TEST_F(ChartWindow, ARefusedFolderShowsTheErrorBoxDrawsNothingAndWritesNoPdf) {
  namespace fs = std::filesystem;
  const fs::path file = home_ / "settings.ini";
  struct Case {
    fs::path folder;
    bool locked;
    int number;
    std::string what;
    int reason;
  };
  const Case cases[] = {
      {logs_.path(), true, 75, "Erreur d'acc\u00E8s au chemin/fichier: ", EACCES},
      {file, false, 76, "Chemin d'acc\u00E8s introuvable: ", ENOTDIR},
  };
  for (const Case& c : cases) {
    messages_.boxes.clear();
    settings_->set("LogFolderInput", c.folder.string());
    settings_->set("FolderGraph", out_.path().string() + "/");
    if (c.locked) fs::permissions(c.folder, fs::perms::none);
    std::unique_ptr<frmCourbesMensile> w;
    {
      testing::AsUnprivilegedUser nobody;
      ASSERT_TRUE(nobody.ok()) << nobody.error();
      w = Open();
    }
    if (c.locked) fs::permissions(c.folder, fs::perms::owner_all);
    EXPECT_FALSE(w->monthLoaded()) << c.folder;
    ASSERT_EQ(messages_.boxes.size(), 1u) << messages_.texts().join("|").toStdString();
    EXPECT_EQ(messages_.boxes[0].icon, MessageIcon::Information);
    EXPECT_EQ(messages_.boxes[0].text.toStdString(),
              "Error Number: " + std::to_string(c.number) + "; Description: " + c.what + "\"" +
                  c.folder.string() + "\" (" + SystemErrorText(c.reason) + ")");
    // Nothing drawn: no points, and no month's span on the day axis.
    const plot::PlotModel& m = w->plot()->model();
    for (std::size_t p = 0; p < m.curveCount(); ++p) EXPECT_TRUE(m.curve(p).points.empty()) << p;
    EXPECT_LT(m.max(plot::AxisId::X), 28);
    ExpectNoPdf(*w);
    EXPECT_EQ(messages_.boxes.size(), 1u);
  }
}

// "&Ouvrir ..." that fails after a good read (a folder in a day file's place)
// leaves nothing of the earlier month to look at, toggle, zoom or write as a
// PDF; the next good read brings the month and the PDF back.
TEST_F(ChartWindow, AFailedOuvrirAfterAGoodReadLeavesNothingOfTheEarlierMonth) {
  namespace fs = std::filesystem;
  settings_->set("FolderGraph", out_.path().string() + "/");
  auto w = Open();
  ASSERT_TRUE(w->monthLoaded());
  QPushButton* pdf = Button(*w, "CmdPDF");
  ASSERT_TRUE(pdf->isEnabled());
  const plot::PlotModel& m = w->plot()->model();
  ASSERT_FALSE(m.curve(0).points.empty());
  const fs::path day2 = HistoryFileName(logs_.path(), kAddress, 2026, 12, 2);
  fs::remove(day2);
  fs::create_directory(day2);
  w->findChild<QAction*>("mnuApri")->trigger();
  EXPECT_FALSE(w->monthLoaded());
  ASSERT_EQ(messages_.boxes.size(), 1u) << messages_.texts().join("|").toStdString();
  EXPECT_EQ(messages_.boxes[0].icon, MessageIcon::Information);
  EXPECT_TRUE(messages_.boxes[0].text.startsWith(QStringLiteral("Error Number: ")));
  for (std::size_t p = 0; p < m.curveCount(); ++p) EXPECT_TRUE(m.curve(p).points.empty()) << p;
  ExpectNoPdf(*w);  // none of the earlier month
  // The toggles and the zoom act on nothing.
  const ChartRanges before = w->ranges();
  w->ProbeToggle(0);
  EXPECT_TRUE(w->curveShown(0));
  w->cmdnozoom_Click();
  EXPECT_EQ(w->ranges().Xmax, before.Xmax);
  EXPECT_EQ(messages_.boxes.size(), 1u);
  // A good read again.
  fs::remove(day2);
  monthlytest::WriteDayFile(logs_.path(), kAddress, 2026, 12, 2, monthlytest::DayLines(2, [](int) {
                              monthlytest::Sample s;
                              s.probes = {42, 57, 20, 20, 20};
                              return s;
                            }));
  w->findChild<QAction*>("mnuApri")->trigger();
  EXPECT_TRUE(w->monthLoaded());
  EXPECT_TRUE(pdf->isEnabled());
  EXPECT_FALSE(m.curve(0).points.empty());
}

TEST_F(ChartWindow, AMessageBoxOrALaterActivationLeavesTheChartAsItWas) {
  // A short day gives a box while the window loads.
  monthlytest::WriteDayFile(logs_.path(), kAddress, 2026, 12, 5, {monthlytest::SampleLine({}, 5)});
  auto w = Open();
  ASSERT_TRUE(w->monthLoaded());
  ASSERT_EQ(messages_.texts(), QStringList{"     fichier incomplet !    "});
  EXPECT_EQ(messages_.boxes[0].icon, MessageIcon::Warning);
  const std::size_t points = w->plot()->model().curve(0).points.size();
  settings_->set("LogFolderInput", "");
  for (int i = 0; i < 3; ++i) {
    w->hide();
    w->show();
    QCoreApplication::processEvents();
    w->activateWindow();
    QCoreApplication::processEvents();
  }
  EXPECT_TRUE(w->monthLoaded());
  EXPECT_EQ(w->plot()->model().curve(0).points.size(), points);
  EXPECT_EQ(messages_.boxes.size(), 1u);
}

TEST_F(ChartWindow, TogglesColourTheButtonAndFitTheTopToTheCurvesShown) {
  auto w = Open();
  QPushButton* s1 = Button(*w, "cmdS1");
  QPushButton* sp = Button(*w, "cmdSP");
  const plot::PlotModel& m = w->plot()->model();
  EXPECT_EQ(BackColor(s1), 0xFFFF00u);  // (0, 255, 255) at start
  struct Step {
    int probe;
    std::uint32_t colour;  // of that button afterwards
    double yMax;
  };
  const Step steps[] = {
      {0, 0x000000, 60},    // S1 (71) hidden: SP's 57 gives 60
      {1, 0x000000, 30},    // SP hidden too: 20 gives 30
      {2, 0x000000, 30}, {3, 0x000000, 30},
      {4, 0x000000, 200},   // all hidden
      {0, 0xFFFF80, 80},    // S1 back in its curve colour, not the start colour
  };
  for (const Step& s : steps) {
    w->ProbeToggle(s.probe);
    QPushButton* b = Button(*w, std::array<const char*, 5>{"cmdS1", "cmdSP", "cmdS3", "cmdS4", "cmdS5"}[s.probe]);
    EXPECT_EQ(BackColor(b), s.colour) << s.probe;
    EXPECT_EQ(m.curve(static_cast<std::size_t>(s.probe)).visible, s.colour != 0) << s.probe;
    EXPECT_EQ(m.max(plot::AxisId::Left), s.yMax) << s.probe;
  }
  (void)sp;
  // Markers follow "Mark" on the curves shown only.
  QCheckBox* mark = w->findChild<QCheckBox*>("Check1");
  mark->setChecked(true);
  w->Check1_Click();
  EXPECT_TRUE(m.curve(0).markers);
  EXPECT_FALSE(m.curve(1).markers);
  w->ProbeToggle(1);
  EXPECT_TRUE(m.curve(1).markers);
  w->ProbeToggle(1);
  EXPECT_FALSE(m.curve(1).markers);
}

TEST_F(ChartWindow, ZoomGlueDrawsTheSquareAndTheButtonsSetTheRanges) {
  auto w = Open();
  plot::PlotWidget* chart = w->plot();
  const plot::PlotModel& m = chart->model();
  const QPoint click(chart->width() / 2, chart->height() / 2);
  QTest::mousePress(chart, Qt::LeftButton, {}, click);
  QTest::mouseRelease(chart, Qt::LeftButton, {}, click);
  ASSERT_TRUE(chart->overlaySquare().has_value());
  EXPECT_EQ(*chart->overlaySquare(), QRect(QPoint(click.x() - 67, click.y() - 67),
                                          QPoint(click.x() + 67, click.y() + 67)));
  EXPECT_EQ(w->zoomBox().X1, click.x() * 15);
  EXPECT_EQ(w->zoomBox().Y1, click.y() * 15 - 1000);
  QTest::mouseClick(Button(*w, "cmdzoomin"), Qt::LeftButton);
  EXPECT_FALSE(chart->overlaySquare().has_value());  // the redraw wipes it
  EXPECT_GT(m.min(plot::AxisId::X), 0);
  EXPECT_LT(m.max(plot::AxisId::X), 32);
  EXPECT_EQ(w->ranges().Ymax, 80);  // the fit of the curves shown
  const ChartRanges zoomed = w->ranges();
  // A toggle changes the top only.
  w->ProbeToggle(0);
  EXPECT_EQ(w->ranges().Ymax, 60);
  EXPECT_EQ(w->ranges().Xmin, zoomed.Xmin);
  EXPECT_EQ(w->ranges().Ymin, zoomed.Ymin);
  // The drawn Y range is sorted even when the zoomed minimum lies above the top.
  EXPECT_LT(m.min(plot::AxisId::Left), m.max(plot::AxisId::Left));

  // A right click inside clears the box; the buttons then change nothing.
  QTest::mousePress(chart, Qt::LeftButton, {}, click);
  ASSERT_TRUE(chart->overlaySquare().has_value());
  QTest::mousePress(chart, Qt::RightButton, {}, click);
  EXPECT_FALSE(chart->overlaySquare().has_value());
  EXPECT_FALSE(w->zoomBox().usable());
  const ChartRanges before = w->ranges();
  QTest::mouseClick(Button(*w, "cmdzoomout"), Qt::LeftButton);
  EXPECT_EQ(w->ranges().Xmin, before.Xmin);
  EXPECT_EQ(w->ranges().Xmax, before.Xmax);
  // A click outside the zone changes nothing.
  QTest::mousePress(chart, Qt::LeftButton, {}, QPoint(chart->width() - 2, chart->height() - 2));
  EXPECT_FALSE(chart->overlaySquare().has_value());
  // No zoom: the whole month.
  QTest::mouseClick(Button(*w, "cmdnozoom"), Qt::LeftButton);
  EXPECT_EQ(m.min(plot::AxisId::X), 0);
  EXPECT_EQ(m.max(plot::AxisId::X), 32);
  EXPECT_EQ(m.min(plot::AxisId::Left), 0);
  EXPECT_EQ(m.max(plot::AxisId::Left), 60);
}

class ChartPdf : public ChartWindow {
 protected:
  void SetUp() override {
    ChartWindow::SetUp();
    for (const char* tool : {"qpdf", "pdftotext", "pdfimages"}) {
      if (!::tarn::testing::HaveTool(tool)) TARN_MISSING(tool << " is not installed");
    }
  }
};

TEST_F(ChartPdf, WritesTheLandscapePageOpensItOnceAndLeavesNoTemporary) {
  settings_->set("FolderGraph", out_.path().string() + "/");
  auto w = Open();
  const auto pdf = out_.path() / "chart.pdf";
  dialogs_.answers.push_back(QString::fromStdString(pdf.string()));
  QTest::mouseClick(Button(*w, "CmdPDF"), Qt::LeftButton);
  EXPECT_TRUE(messages_.boxes.empty()) << messages_.texts().join("|").toStdString();
  ASSERT_EQ(dialogs_.calls.size(), 1u);
  EXPECT_EQ(dialogs_.calls[0].kind, FakeFileDialogs::Kind::Save);
  EXPECT_EQ(dialogs_.calls[0].start.toStdString(),
            (out_.path() / "Graphique_Mensuel_4321_Décembre_Bellevue.pdf").string());
  EXPECT_EQ(dialogs_.calls[0].filter, QString("Fichiers PDF (*.pdf)|*.pdf"));
  EXPECT_TRUE(dialogs_.calls[0].confirmOverwrite);
  ASSERT_EQ(opener_.opened.size(), 1u);
  EXPECT_EQ(opener_.opened[0], pdf);
  EXPECT_EQ(settings_->get("FolderGraph"), out_.path().string() + "/");
  EXPECT_EQ(w->currentFile(), pdf);
  EXPECT_TRUE(Button(*w, "CmdPDF")->isEnabled());

  const testing::CommandResult check = testing::RunCommand("qpdf --check " + testing::Quoted(pdf));
  EXPECT_EQ(check.status, 0) << check.output;
  const std::string bytes = ReadFile(pdf);
  EXPECT_NE(bytes.find("831.00 0 0 485.00 5.00 30.00 cm /ImgJPEG1 Do Q"), std::string::npos);
  const std::string images = testing::RunCommand("pdfimages -list " + testing::Quoted(pdf)).output;
  EXPECT_NE(images.find("jpeg"), std::string::npos) << images;
  EXPECT_EQ(std::count(images.begin(), images.end(), '\n'), 3) << images;  // two header lines, one image
  // The picture is the window, its top 95 %, in device pixels.
  const int width = w->width();
  const int height = static_cast<int>(std::nearbyint(w->height() * 0.95));  // halves to even
  EXPECT_NE(bytes.find("/Width " + std::to_string(width) + "\r\n/Height " + std::to_string(height)),
            std::string::npos);
  const std::string text = testing::RunCommand("pdftotext -layout " + testing::Quoted(pdf) + " -").output;
  for (const char* heading :
       {"HOTEL:Bellevue", "Statistique du mois de Décembre 2026", "Température de production"}) {
    EXPECT_NE(text.find(heading), std::string::npos) << heading;
  }
  EXPECT_EQ(Entries(temp_.path()), 0);  // the JPEG's folder is gone
  EXPECT_EQ(Entries(out_.path()), 1);
}

TEST_F(ChartPdf, CancelRemembersTheHistoryFolderAndWritesNothing) {
  settings_->set("FolderGraph", out_.path().string() + "/");
  auto w = Open();
  dialogs_.answers.push_back(std::nullopt);
  w->CmdPDF_Click();
  EXPECT_EQ(settings_->get("FolderGraph"), logs_.path().string() + "/");
  EXPECT_TRUE(opener_.opened.empty());
  EXPECT_EQ(Entries(out_.path()), 0);
  EXPECT_EQ(Entries(temp_.path()), 0);
  // The next proposal lies in the history folder.
  dialogs_.answers.push_back(std::nullopt);
  w->CmdPDF_Click();
  EXPECT_EQ(dialogs_.calls.back().start.toStdString(),
            (logs_.path() / "Graphique_Mensuel_4321_Décembre_Bellevue.pdf").string());
}

TEST_F(ChartPdf, AJpegFailureShowsTheErrorBoxBeforeTheSaveBoxAndLeavesNothing) {
  auto w = Open();
  w->setJpegEncoderForTests([] { return std::make_unique<FailingEncoder>(); });
  w->CmdPDF_Click();
  ASSERT_EQ(messages_.boxes.size(), 1u);
  EXPECT_EQ(messages_.boxes[0].title, QString("Error Number 26001"));
  EXPECT_EQ(messages_.boxes[0].text, QString("Failed to save to JPG 42"));
  EXPECT_EQ(messages_.boxes[0].buttons, MessageButtons::AbortRetryIgnore);
  EXPECT_TRUE(dialogs_.calls.empty());
  EXPECT_EQ(Entries(temp_.path()), 0);
  EXPECT_TRUE(Button(*w, "CmdPDF")->isEnabled());
}

TEST_F(ChartPdf, AFileThatCannotBeMadeIsReportedAndNothingIsOpened) {
  auto w = Open();
  const auto pdf = out_.path() / "missing" / "chart.pdf";  // a folder that is not there
  // Refused at the save box, which says why and comes again; the name given
  // then fails while the PDF is written.
  const auto failing = out_.path() / "chart.pdf";
  dialogs_.answers.push_back(QString::fromStdString(pdf.string()));
  dialogs_.answers.push_back(QString::fromStdString(failing.string()));
  int writes = 0;  // the first is the chart's picture, which goes through
  AtomicFile::faultForTests() = [&writes](AtomicFile::Step step) {
    return step == AtomicFile::Step::Write && ++writes > 1;
  };
  w->CmdPDF_Click();
  AtomicFile::faultForTests() = nullptr;
  ASSERT_GE(messages_.boxes.size(), 2u);
  EXPECT_EQ(messages_.boxes.front().text.toStdString(),
            "Impossible de cr\u00E9er le fichier " + pdf.string() + " : aucun fichier ou dossier de ce nom"
            " ; choisissez un autre nom ou un autre dossier");
  EXPECT_NE(messages_.texts().join("|").indexOf("Fichier PDF non g\u00E9n\u00E9r\u00E9."), -1)
      << messages_.texts().join("|").toStdString();
  EXPECT_FALSE(std::filesystem::exists(pdf));
  EXPECT_FALSE(std::filesystem::exists(failing));
  EXPECT_TRUE(opener_.opened.empty());
  EXPECT_EQ(Entries(temp_.path()), 0);
  EXPECT_EQ(Entries(out_.path()), 0);
}

TEST_F(ChartPdf, AnExistingNameAsksFirstAndAnEmptyFolderGraphProposesTheHomeFolder) {
  settings_->set("FolderGraph", "");
  auto w = Open();
  const auto existing = out_.path() / "mois.pdf";
  std::ofstream(existing, std::ios::binary) << "older";
  // The name typed without ".pdf" names an existing file: asked, "No", the box again, cancel.
  dialogs_.answers.push_back(QString::fromStdString((out_.path() / "mois").string()));
  dialogs_.answers.push_back(std::nullopt);
  messages_.answers.push_back(MessageAnswer::No);
  w->CmdPDF_Click();
  ASSERT_EQ(dialogs_.calls.size(), 2u);
  EXPECT_EQ(dialogs_.calls[0].start.toStdString(),
            (home_.path() / "Graphique_Mensuel_4321_Décembre_Bellevue.pdf").string());
  ASSERT_EQ(messages_.boxes.size(), 1u);
  EXPECT_EQ(messages_.boxes[0].icon, MessageIcon::Question);
  EXPECT_EQ(ReadFile(existing), "older");
  EXPECT_TRUE(opener_.opened.empty());
}

}  // namespace
}  // namespace tarn
