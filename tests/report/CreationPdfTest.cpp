// tarn-report writes the page the panel's "CREATION" writes: the statistics
// fixture month, the same settings and files, once through the month dialog
// (its boxes answered) and once through the program; the two PDFs are the
// same bytes but for the creation date.

#include <gtest/gtest.h>

#include <QPushButton>
#include <filesystem>
#include <regex>
#include <string>

#include "HistoryFixture.h"
#include "ReportSite.h"
#include "link/Shared.h"
#include "monthly/frmSelectMese.h"
#include "monthly/frmSpecialMsgBox.h"
#include "platform/SettingsStore.h"
#include "platform/testing/FakeDocumentOpener.h"
#include "platform/testing/FakeFileDialogs.h"
#include "platform/testing/FakeMessages.h"
#include "support/WhenModal.h"

namespace tarn {
namespace {

namespace fs = std::filesystem;
using reporttest::Ran;
using reporttest::Site;
using reporttest::Slurp;

std::string WithoutCreationDate(const std::string& pdf) {
  return std::regex_replace(pdf, std::regex("/CreationDate \\(D:[0-9]{14}\\)"), "/CreationDate (D:)");
}

TEST(CreationPdf, TheProgramWritesThePanelsPageByteForByte) {
  Site site;
  ASSERT_TRUE(site.addRow(1234));
  monthlytest::WriteFebruary2012(site.logs);  // S1 past 60 on day 3, day 10 missing
  SettingsStore& settings = *site.settings;
  settings.set("Anno", "2012");
  settings.set("Mese", "2");
  settings.set("MaxS1", "60");
  settings.set("MinS1", "-200");
  settings.set("MinSP", "35,5");  // a threshold with the other separator
  settings.set("MaxS5", "200");
  settings.set("NomS1", "Chaudi\u00E8re principale du sous-sol");
  settings.set("NameHotel", "H\u00F4tel du Lac");

  // The panel: the month dialog, the folder and the file chosen in its boxes.
  const fs::path panelPdf = site.dir / "panel.pdf";
  Shared shared;
  shared.ControllerAddress = 1234;
  shared.Info.ControllerNumber = 1234;
  FakeMessages messages;
  FakeFileDialogs dialogs;
  FakeDocumentOpener opener;
  dialogs.answers.push_back(QString::fromStdString(site.logs.string()));
  dialogs.answers.push_back(QString::fromStdString(panelPdf.string()));
  {
    frmSelectMese dialog(shared, settings, messages, dialogs, opener);
    dialog.setDecimalSeparator(".");  // the C locale's, as the program runs below
    dialog.setPdfClock([] { return PdfDateTime{2024, 3, 7, 9, 5, 2}; });
    testing::WhenModal<frmSpecialMsgBox>(
        [](frmSpecialMsgBox* box) { box->findChild<QPushButton*>(QStringLiteral("cmdSave"))->click(); });
    dialog.cmdOK_Click();
    ASSERT_TRUE(dialog.fexit());
  }
  const std::string flags = settings.get("AllS1") + settings.get("AllSP") + settings.get("AllS5");
  ASSERT_EQ(flags[0], '2');  // S1 past 60 on day 3
  settings.set("AllS1", "3");  // the program saves its own

  const fs::path programPdf = site.dir / "program.pdf";
  const Ran ran = site.run({"--month", "2012-02", "--output", programPdf.string(), "1234"});
  EXPECT_EQ(ran.status, 1) << ran.out << ran.err;  // day 10 missing

  const std::string panel = Slurp(panelPdf);
  const std::string program = Slurp(programPdf);
  ASSERT_FALSE(panel.empty());
  ASSERT_NE(panel, program);  // written at other moments: the dates differ, so they are there
  EXPECT_TRUE(WithoutCreationDate(panel) == WithoutCreationDate(program))
      << panel.size() << " bytes against " << program.size();
  SettingsStore after(site.settingsFile());
  EXPECT_EQ(after.get("AllS1") + after.get("AllSP") + after.get("AllS5"), flags);
}

}  // namespace
}  // namespace tarn
