// The alarm thresholds window offscreen over a settings file of its own: the
// opening's texts and red marks, the refused entry, the save, and a settings
// file that cannot be written.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>

#include "platform/SettingsStore.h"
#include "platform/testing/FakeMessages.h"
#include "synoptic/frmParam.h"

namespace tarn {
namespace {

namespace fs = std::filesystem;

// Each test gets a settings file of its own in a fresh temporary folder; the window reads it when
// made and writes it on a save.
class Thresholds : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    file = fs::path(dir.path().toStdString()) / "t.ini";
    settings = std::make_unique<SettingsStore>(file);
  }
  QLineEdit* box(frmParam& w, const QString& name) { return w.findChild<QLineEdit*>(name); }
  // Box index i stands for a sensor: 0 is S1, 1 is SP, 2 is S3, 3 is S4, 4 is S5 (min(w, 1) shows
  // MinSP, max(w, 4) is saved as MaxS5).
  QLineEdit* min(frmParam& w, int i) { return box(w, QStringLiteral("txtSMin%1").arg(i)); }
  QLineEdit* max(frmParam& w, int i) { return box(w, QStringLiteral("txtSMax%1").arg(i)); }
  QPushButton* ok(frmParam& w) { return w.findChild<QPushButton*>(QStringLiteral("cmdOK")); }

  QTemporaryDir dir;
  fs::path file;
  std::unique_ptr<SettingsStore> settings;
  FakeMessages messages;
};

// The flags as traced here: AllSP "2" marks only box 1's maximum, AllS3 "3" marks both of box 2's,
// and "x" and "7" mark neither.
TEST_F(Thresholds, OpeningShowsTextsThenMarksAndCreatesMissingFlags) {
  settings->set("MinSP", "5");
  settings->set("MaxSP", "60");
  settings->set("AllSP", "2");
  settings->set("AllS3", "3");
  settings->set("AllS4", "x");
  settings->set("AllS5", "7");
  settings->set("NomS2", "Ballon");
  frmParam w(*settings, messages);
  EXPECT_EQ(w.windowTitle(), QStringLiteral("PARAMETRES ANOMALIES"));
  EXPECT_EQ(box(w, QStringLiteral("txtNomeHotel"))->text(), QStringLiteral("HOTEL"));
  EXPECT_EQ(min(w, 1)->text(), QStringLiteral("5"));
  // A missing threshold shows "0".
  EXPECT_EQ(min(w, 0)->text(), QStringLiteral("0"));
  EXPECT_EQ(box(w, QStringLiteral("txtSName1"))->text(), QStringLiteral("Ballon"));
  // A missing name shows the sensor's own name; box 1's name is kept under NomS2.
  EXPECT_EQ(box(w, QStringLiteral("txtSName4"))->text(), QStringLiteral("S5"));
  EXPECT_TRUE(w.isMarked(max(w, 1)));
  EXPECT_FALSE(w.isMarked(min(w, 1)));
  EXPECT_EQ(max(w, 1)->palette().color(QPalette::Base), frmParam::markColour());
  EXPECT_TRUE(w.isMarked(min(w, 2)));
  EXPECT_TRUE(w.isMarked(max(w, 2)));
  for (int i : {0, 3, 4}) {
    EXPECT_FALSE(w.isMarked(min(w, i))) << i;
    EXPECT_FALSE(w.isMarked(max(w, i))) << i;
  }
  EXPECT_EQ(settings->get("AllS1"), "0");  // created
  // Only a missing flag is written; an existing one is left as it is, even one that is not a
  // number.
  EXPECT_EQ(settings->get("AllSP"), "2");  // left alone
  EXPECT_EQ(settings->get("AllS4"), "x");
  EXPECT_TRUE(messages.boxes.empty());

  // Typing takes the mark away.
  max(w, 1)->setFocus();
  // The box is given the focus first so that the typed key reaches it.
  QTest::keyClicks(max(w, 1), "1");
  EXPECT_FALSE(w.isMarked(max(w, 1)));
  EXPECT_NE(max(w, 1)->palette().color(QPalette::Base), frmParam::markColour());
}

// "4O" ends in a letter O. Box 0 is checked before box 3, so only it is emptied and "abc" stays.
TEST_F(Thresholds, OnlyTheFirstBadBoxIsEmptiedAndNothingIsSaved) {
  frmParam w(*settings, messages);
  max(w, 0)->setText(QStringLiteral("4O"));
  min(w, 3)->setText(QStringLiteral("abc"));
  QTest::mouseClick(ok(w), Qt::LeftButton);
  EXPECT_EQ(max(w, 0)->text(), QString());
  EXPECT_EQ(min(w, 3)->text(), QStringLiteral("abc"));
  EXPECT_TRUE(w.isMarked(ok(w)));
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].icon, MessageIcon::Critical);
  EXPECT_EQ(messages.boxes[0].title, QStringLiteral("Error"));
  EXPECT_EQ(messages.boxes[0].text, QStringLiteral("Check data (v\u00E9rifier les donn\u00E9es)"));
  // A refused entry saves nothing, not even the hotel name.
  EXPECT_FALSE(settings->contains("MaxS1"));
  EXPECT_FALSE(settings->contains("NameHotel"));
}

TEST_F(Thresholds, ValiderSavesTheTextsAsTyped) {
  frmParam w(*settings, messages);
  box(w, QStringLiteral("txtNomeHotel"))->setText(QStringLiteral(" H\u00F4tel du Lac "));
  min(w, 0)->setText(QStringLiteral("-12.5"));
  max(w, 0)->setText(QStringLiteral("12,5"));
  min(w, 1)->setText(QStringLiteral("1-2"));
  max(w, 4)->setText(QString());
  box(w, QStringLiteral("txtSName1"))->setText(QStringLiteral("Ballon "));
  // A refused entry first paints "Valider" red; a good save gives its colour back.
  min(w, 2)->setText(QStringLiteral("+5"));
  w.cmdOK_Click();
  EXPECT_TRUE(w.isMarked(ok(w)));
  min(w, 2)->setText(QStringLiteral("-"));
  w.cmdOK_Click();
  EXPECT_FALSE(w.isMarked(ok(w)));
  EXPECT_EQ(messages.boxes.back().title, QStringLiteral("Info"));
  EXPECT_EQ(messages.boxes.back().icon, MessageIcon::Information);
  EXPECT_EQ(messages.boxes.back().text, QStringLiteral("Save Data (enregistrer des donn\u00E9es)"));
  // The settings file holds the text as UTF-8: the two bytes are the ô.
  EXPECT_EQ(settings->get("NameHotel"), " H\xC3\xB4tel du Lac ");
  EXPECT_EQ(settings->get("MinS1"), "-12.5");
  EXPECT_EQ(settings->get("MaxS1"), "12,5");
  EXPECT_EQ(settings->get("MinSP"), "1-2");
  EXPECT_EQ(settings->get("MinS3"), "-");
  EXPECT_EQ(settings->get("MaxS5"), "");
  EXPECT_EQ(settings->get("NomS2"), "Ballon ");
  // Names are saved under NomS keys only.
  EXPECT_FALSE(settings->contains("NomSP"));

  // Saved empty: shown as "0" at the next opening; the hotel name comes back.
  frmParam again(*settings, messages);
  EXPECT_EQ(max(again, 4)->text(), QStringLiteral("0"));
  EXPECT_EQ(box(again, QStringLiteral("txtNomeHotel"))->text(), QStringLiteral(" H\u00F4tel du Lac "));
}

TEST_F(Thresholds, AnUnwritableSettingsFileIsReportedAndNoBoxIsLeftEmpty) {
  // The settings file's folder is a plain file: nothing can be written.
  const fs::path blocker = fs::path(dir.path().toStdString()) / "blocker";
  // A plain file stands where the settings file's folder should be.
  std::ofstream(blocker) << "x";
  SettingsStore locked(blocker / "t.ini");
  frmParam w(locked, messages);
  // Making the missing flags fails, and that one failure is reported.
  ASSERT_EQ(messages.boxes.size(), 1u);  // the flags could not be created
  EXPECT_EQ(messages.boxes[0].icon, MessageIcon::Critical);
  EXPECT_EQ(messages.boxes[0].buttons, MessageButtons::AbortRetryIgnore);
  EXPECT_EQ(messages.boxes[0].title, QStringLiteral("Error Number 13"));
  EXPECT_TRUE(messages.boxes[0].text.startsWith(QStringLiteral("Enregistrement impossible : ")));
  // The opening went on: names and thresholds are all there.
  EXPECT_EQ(box(w, QStringLiteral("txtSName4"))->text(), QStringLiteral("S5"));
  EXPECT_EQ(max(w, 4)->text(), QStringLiteral("0"));
  // The save fails the same way and gives a second box with the same title.
  w.cmdOK_Click();
  ASSERT_EQ(messages.boxes.size(), 2u);
  EXPECT_EQ(messages.boxes[1].title, QStringLiteral("Error Number 13"));
}

}  // namespace
}  // namespace tarn
