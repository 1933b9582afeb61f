// The services both monthly reports use: the PDF save box, the opening of a
// finished report, the writer's messages as boxes, and the history fixture.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QTest>
#include <QTimer>
#include <QtGlobal>

#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "HistoryFixture.h"
#include "monthly/ReportFileBox.h"
#include "platform/QtPdfNotifier.h"
#include "platform/testing/FakeDocumentOpener.h"
#include "platform/testing/FakeFileDialogs.h"
#include "platform/testing/FakeMessages.h"
#include "support/TempDir.h"
#include "support/FileBytes.h"
#include "support/WaitBounds.h"

namespace tarn {
namespace {

using monthlytest::TempFolder;

QString Q(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

TEST(AskReportFileTest, ProposesTheNameWithThePdfFilterAndTheOverwriteQuestion) {
  TempFolder dir;
  FakeFileDialogs dialogs;
  FakeMessages messages;
  dialogs.answers.push_back(Q(dir / "Rapport.PDF"));
  const auto chosen = AskReportFile(dialogs, messages, dir / "Velmor_Mensuel_1234_Mars_2011_Hotel.pdf");
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(*chosen, dir / "Rapport.PDF");
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(dialogs.calls[0].kind, FakeFileDialogs::Kind::Save);
  EXPECT_EQ(dialogs.calls[0].filter, QStringLiteral("Fichiers PDF (*.pdf)|*.pdf"));
  EXPECT_TRUE(dialogs.calls[0].confirmOverwrite);
  EXPECT_EQ(dialogs.calls[0].start, Q(dir / "Velmor_Mensuel_1234_Mars_2011_Hotel.pdf"));
  EXPECT_TRUE(messages.boxes.empty());
}

TEST(AskReportFileTest, CancelGivesNothing) {
  FakeFileDialogs dialogs;
  FakeMessages messages;
  dialogs.answers.push_back(std::nullopt);
  EXPECT_FALSE(AskReportFile(dialogs, messages, "/tmp/x.pdf").has_value());
}

TEST(AskReportFileTest, TheSuffixIsAddedAndAnExistingSuffixedNameIsAskedAbout) {
  TempFolder dir;
  std::ofstream(dir / "taken.pdf") << "old";

  // A new name: the suffix, no question.
  {
    FakeFileDialogs dialogs;
    FakeMessages messages;
    dialogs.answers.push_back(Q(dir / "new"));
    EXPECT_EQ(AskReportFile(dialogs, messages, dir / "p.pdf"), dir / "new.pdf");
    EXPECT_TRUE(messages.boxes.empty());
  }
  // "taken" becomes taken.pdf, which exists: No brings the box back on that
  // name, then the user picks another one.
  {
    FakeFileDialogs dialogs;
    FakeMessages messages;
    messages.answers.push_back(MessageAnswer::No);
    dialogs.answers.push_back(Q(dir / "taken"));
    dialogs.answers.push_back(Q(dir / "other.pdf"));
    EXPECT_EQ(AskReportFile(dialogs, messages, dir / "p.pdf"), dir / "other.pdf");
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].buttons, MessageButtons::YesNo);
    EXPECT_TRUE(messages.boxes[0].text.contains(Q(dir / "taken.pdf")));
    ASSERT_EQ(dialogs.calls.size(), 2u);
    EXPECT_EQ(dialogs.calls[1].start, Q(dir / "taken.pdf"));
  }
  // Yes replaces it.
  {
    FakeFileDialogs dialogs;
    FakeMessages messages;
    messages.answers.push_back(MessageAnswer::Yes);
    dialogs.answers.push_back(Q(dir / "taken"));
    EXPECT_EQ(AskReportFile(dialogs, messages, dir / "p.pdf"), dir / "taken.pdf");
    EXPECT_EQ(dialogs.calls.size(), 1u);
  }
}

TEST(OpenFinishedReportTest, OpensOnceAndAFailureNamesTheFile) {
  FakeDocumentOpener opener;
  FakeMessages messages;
  OpenFinishedReport(opener, messages, "/tmp/r.pdf");
  ASSERT_EQ(opener.opened.size(), 1u);
  EXPECT_TRUE(messages.boxes.empty());

  opener.result = false;
  OpenFinishedReport(opener, messages, "/tmp/r.pdf");
  EXPECT_EQ(opener.opened.size(), 2u);
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_TRUE(messages.boxes[0].text.contains(QStringLiteral("/tmp/r.pdf")));
}

// A stand-in xdg-open first on the PATH, in a folder of its own: it writes
// the arguments it was given, then (`holds`) keeps running for as long as
// the file "hold" stands beside it, then leaves "ended" and ends with
// `exitCode`. A launcher
// whose interpreter is missing cannot start at all.
class StandInOpener {
 public:
  enum class Kind { Ends, Holds, CannotStart };

  StandInOpener(Kind kind, int exitCode) : path_(qgetenv("PATH")) {
    const std::filesystem::path script = dir_ / "xdg-open";
    {
      std::ofstream out(script);
      out << (kind == Kind::CannotStart ? "#!/nonexistent/sh\n" : "#!/bin/sh\n");
      out << "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << args().string() << "'\n";
      if (kind == Kind::Holds) {
        std::ofstream(hold()) << "";
        out << "while [ -e '" << hold().string() << "' ]; do sleep 0.05; done\n";
        out << ": > '" << ended().string() << "'\n";
      }
      out << "exit " << exitCode << "\n";
    }
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    qputenv("PATH", QByteArray::fromStdString(dir_.path().string()) + ":" + path_);
  }
  ~StandInOpener() {
    release();
    qputenv("PATH", path_);
  }
  StandInOpener(const StandInOpener&) = delete;
  StandInOpener& operator=(const StandInOpener&) = delete;

  std::filesystem::path folder() const { return dir_.path(); }
  std::filesystem::path args() const { return dir_ / "args.txt"; }
  std::filesystem::path hold() const { return dir_ / "hold"; }
  std::filesystem::path ended() const { return dir_ / "ended"; }
  // Lets a holding launcher end.
  void release() const {
    std::error_code ec;
    std::filesystem::remove(hold(), ec);
  }
  std::string given() const {
    return ::tarn::testing::FileBytes(args());
  }

 private:
  tarn::testing::TempDir dir_{"tarn-opener"};
  QByteArray path_;
};

// Far above what a slow machine needs to start and end a shell script.
constexpr std::chrono::milliseconds kAnswerBound = std::chrono::seconds(60);

// The launchers that have ended delete themselves later: now, so that a run
// ends with none left.
void DropEndedLaunchers() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

QString NoViewerText(const std::filesystem::path& report) {
  return QStringLiteral("Le fichier %1 est écrit, mais aucun lecteur PDF n'a pu l'ouvrir.")
      .arg(QString::fromStdString(report.string()));
}

// The desktop's opener as the program runs it: the call returns at once, the
// launcher's end is its answer, and the box comes only when that answer says
// that no viewer could open the report.
TEST(OpenFinishedReportTest, TheDesktopOpenersAnswerDecides) {
  struct Case {
    const char* name;
    StandInOpener::Kind kind;
    int exitCode;
    bool opened;
  };
  const Case cases[] = {
      {"a viewer has the file", StandInOpener::Kind::Ends, 0, true},
      {"no viewer for PDF files", StandInOpener::Kind::Ends, 3, false},
      {"the viewer failed", StandInOpener::Kind::Ends, 4, false},
      {"the file is not there for it", StandInOpener::Kind::Ends, 2, false},
      {"the launcher cannot start", StandInOpener::Kind::CannotStart, 0, false},
  };
  for (const Case& c : cases) {
    StandInOpener standIn(c.kind, c.exitCode);
    const std::filesystem::path report = standIn.folder() / "Rapport -Janvier 2012.pdf";
    std::ofstream(report) << "%PDF-1.3\n";

    QtDocumentOpener opener;
    FakeMessages messages;
    OpenFinishedReport(opener, messages, report);
    ASSERT_TRUE(testing::WaitFor([&] { return opener.pending() == 0; }, kAnswerBound)) << c.name;

    if (c.kind != StandInOpener::Kind::CannotStart) {
      EXPECT_EQ(standIn.given(), report.string() + "\n") << "one argument, the absolute path, blanks and all";
    }
    if (c.opened) {
      EXPECT_TRUE(messages.boxes.empty()) << c.name;
    } else {
      ASSERT_EQ(messages.boxes.size(), 1u) << c.name;
      EXPECT_EQ(messages.boxes[0].text, NoViewerText(report)) << c.name;
    }
  }
  DropEndedLaunchers();
}

// A launcher that does not answer (a viewer holding it until it closes):
// the call has returned, the panel's events are handled while it runs, and
// nothing is said, neither a failure nor an opening, until it ends; then
// its answer decides, however late it comes.
TEST(OpenFinishedReportTest, ALauncherThatHoldsIsWaitedForWithoutBlocking) {
  for (const int exitCode : {0, 3}) {
    StandInOpener standIn(StandInOpener::Kind::Holds, exitCode);
    const std::filesystem::path report = standIn.folder() / "r.pdf";
    std::ofstream(report) << "%PDF-1.3\n";

    QtDocumentOpener opener;
    FakeMessages messages;
    std::vector<bool> answers;
    opener.open(report, [&](bool opened) { answers.push_back(opened); });
    OpenFinishedReport(opener, messages, report);
    // Returned while the launchers run; an event of the panel is handled meanwhile.
    EXPECT_EQ(opener.pending(), 2u);
    bool handled = false;
    QTimer::singleShot(0, [&] { handled = true; });
    ASSERT_TRUE(testing::WaitFor([&] { return handled; }, kAnswerBound));
    ASSERT_TRUE(testing::WaitFor([&] { return !standIn.given().empty(); }, kAnswerBound));
    EXPECT_TRUE(std::filesystem::exists(standIn.hold())) << "still held";
    EXPECT_EQ(opener.pending(), 2u) << "exit " << exitCode;
    EXPECT_TRUE(answers.empty()) << "exit " << exitCode;
    EXPECT_TRUE(messages.boxes.empty()) << "exit " << exitCode;

    standIn.release();
    ASSERT_TRUE(testing::WaitFor([&] { return opener.pending() == 0; }, kAnswerBound)) << "exit " << exitCode;
    EXPECT_EQ(answers, std::vector<bool>{exitCode == 0}) << "one answer, when it ended";
    if (exitCode == 0) {
      EXPECT_TRUE(messages.boxes.empty());
    } else {
      ASSERT_EQ(messages.boxes.size(), 1u);
      EXPECT_EQ(messages.boxes[0].text, NoViewerText(report));
    }
  }
  DropEndedLaunchers();
}

// An answer that comes after the opener has gone reaches nobody: the caller
// that asked may have gone with it.
TEST(OpenFinishedReportTest, AnAnswerAfterTheOpenerHasGoneIsNotReported) {
  StandInOpener standIn(StandInOpener::Kind::Holds, 3);
  const std::filesystem::path report = standIn.folder() / "r.pdf";
  int answers = 0;
  {
    QtDocumentOpener opener;
    opener.open(report, [&](bool) { ++answers; });
    ASSERT_TRUE(testing::WaitFor([&] { return !standIn.given().empty(); }, kAnswerBound));
  }
  // The launcher is not stopped by the opener's end: it ends when released.
  EXPECT_TRUE(std::filesystem::exists(standIn.hold()));
  standIn.release();
  ASSERT_TRUE(testing::WaitFor([&] { return std::filesystem::exists(standIn.ended()); }, kAnswerBound));
  // Its end is handled by the event loop; a second launcher, started once
  // the first has ended, answers after it and bounds the wait.
  StandInOpener after(StandInOpener::Kind::Ends, 0);
  QtDocumentOpener opener;
  bool afterAnswered = false;
  opener.open(report, [&](bool) { afterAnswered = true; });
  ASSERT_TRUE(testing::WaitFor([&] { return afterAnswered; }, kAnswerBound));
  EXPECT_EQ(answers, 0);
  DropEndedLaunchers();
}

TEST(QtPdfNotifierTest, MessagesBecomeBoxesAndRetryIsAsked) {
  FakeMessages messages;
  QtPdfNotifier notifier(messages);
  notifier.showMessage(PdfMessage{"PDF file generated.", "Generated PDF file - rkvPDF 1.0", PdfMessage::Icon::None});
  messages.answers = {MessageAnswer::Retry, MessageAnswer::Cancel};
  EXPECT_TRUE(notifier.askRetry(PdfMessage{"Close the file pdf!!", "Error", PdfMessage::Icon::Critical}));
  EXPECT_FALSE(notifier.askRetry(PdfMessage{"Close the file pdf!!", "Error", PdfMessage::Icon::Critical}));
  ASSERT_EQ(messages.boxes.size(), 3u);
  EXPECT_EQ(messages.boxes[0].icon, MessageIcon::None);
  EXPECT_EQ(messages.boxes[0].buttons, MessageButtons::Ok);
  EXPECT_EQ(messages.boxes[0].title, QStringLiteral("Generated PDF file - rkvPDF 1.0"));
  EXPECT_EQ(messages.boxes[1].icon, MessageIcon::Critical);
  EXPECT_EQ(messages.boxes[1].buttons, MessageButtons::RetryCancel);
  EXPECT_EQ(messages.boxes[1].text, QStringLiteral("Close the file pdf!!"));
}

TEST(HistoryFixtureTest, WritesLinesAsTheHistoryDownloadDoes) {
  monthlytest::Sample s;
  s.probes = {52, 61, -3, 48, 199};
  s.flow = 12;
  s.consumption = 345;
  EXPECT_EQ(monthlytest::SampleLine(s, 7), " 52  61 -3  48  199  12  345  0  0  7");
  EXPECT_EQ(monthlytest::SampleLine(s, 7, 1), " 52  61 -3  48  199  12  0  0  7");
  EXPECT_EQ(monthlytest::PlaceholderLine(6), " 0  0  0  0  0  0  0  0  0  6");
  EXPECT_EQ(monthlytest::HeaderLine(1234, 2011, 3, 7), "1234    07/03/2011");

  TempFolder dir;
  const auto path = monthlytest::WriteDayFile(dir.path(), 1234, 2011, 3, 7, {"a", "b"});
  EXPECT_EQ(path, dir / "1234_20110307.log");
  const std::string bytes = ::tarn::testing::FileBytes(path);
  EXPECT_EQ(bytes, "1234    07/03/2011\r\na\r\nb\r\n");

  monthlytest::WriteMonth(dir.path(), 1234, 2012, 2, [](int, int) { return monthlytest::Sample{}; }, {3});
  EXPECT_TRUE(std::filesystem::exists(dir / "1234_20120229.log"));
  EXPECT_FALSE(std::filesystem::exists(dir / "1234_20120203.log"));
}

}  // namespace
}  // namespace tarn
