// The services both monthly reports use: the PDF save box, the opening of a
// finished report, the writer's messages as boxes, and the history fixture.

#include <gtest/gtest.h>

#include <QtGlobal>

#include <fstream>
#include <iterator>

#include "HistoryFixture.h"
#include "monthly/ReportFileBox.h"
#include "platform/QtPdfNotifier.h"
#include "platform/testing/FakeDocumentOpener.h"
#include "platform/testing/FakeFileDialogs.h"
#include "platform/testing/FakeMessages.h"
#include "support/TempDir.h"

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
  EXPECT_TRUE(OpenFinishedReport(opener, messages, "/tmp/r.pdf"));
  ASSERT_EQ(opener.opened.size(), 1u);
  EXPECT_TRUE(messages.boxes.empty());

  opener.result = false;
  EXPECT_FALSE(OpenFinishedReport(opener, messages, "/tmp/r.pdf"));
  EXPECT_EQ(opener.opened.size(), 2u);
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_TRUE(messages.boxes[0].text.contains(QStringLiteral("/tmp/r.pdf")));
}

// The desktop's opener as the program runs it: a stand-in xdg-open on the
// PATH writes what it was given and ends with the code of the case; the report
// is opened only on 0, otherwise the box says that no viewer could.
TEST(OpenFinishedReportTest, TheDesktopOpenersAnswerDecides) {
  struct Case {
    int exitCode;
    bool opened;
  };
  const Case cases[] = {
      {0, true},   // a viewer has the file
      {3, false},  // no viewer for PDF files
      {4, false},  // the viewer failed
      {2, false},  // the file is not there for it
  };
  const QByteArray path = qgetenv("PATH");
  for (const Case& c : cases) {
    tarn::testing::TempDir dir("tarn-opener");
    const std::filesystem::path args = dir / "args.txt";
    {
      std::ofstream script(dir / "xdg-open");
      script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << args.string() << "'\nexit "
             << c.exitCode << "\n";
    }
    std::filesystem::permissions(dir / "xdg-open", std::filesystem::perms::owner_all);
    qputenv("PATH", QByteArray::fromStdString(dir.path().string()) + ":" + path);
    const std::filesystem::path report = dir / "Rapport -Janvier 2012.pdf";
    std::ofstream(report) << "%PDF-1.3\n";

    QtDocumentOpener opener;
    FakeMessages messages;
    const bool opened = OpenFinishedReport(opener, messages, report);
    qputenv("PATH", path);

    EXPECT_EQ(opened, c.opened) << "exit " << c.exitCode;
    std::ifstream given(args);
    const std::string all((std::istreambuf_iterator<char>(given)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all, report.string() + "\n") << "one argument, the absolute path, blanks and all";
    if (c.opened) {
      EXPECT_TRUE(messages.boxes.empty());
    } else {
      ASSERT_EQ(messages.boxes.size(), 1u) << "exit " << c.exitCode;
      EXPECT_EQ(messages.boxes[0].text,
                QStringLiteral("Le fichier %1 est écrit, mais aucun lecteur PDF n'a pu l'ouvrir.")
                    .arg(QString::fromStdString(report.string())));
    }
  }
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
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, "1234    07/03/2011\r\na\r\nb\r\n");

  monthlytest::WriteMonth(dir.path(), 1234, 2012, 2, [](int, int) { return monthlytest::Sample{}; }, {3});
  EXPECT_TRUE(std::filesystem::exists(dir / "1234_20120229.log"));
  EXPECT_FALSE(std::filesystem::exists(dir / "1234_20120203.log"));
}

}  // namespace
}  // namespace tarn
