// The installation chooser offscreen: names from the catalogue, the row added
// then updated, the registry's columns untouched, every way out but "&Ok"
// changing nothing, an unknown family, a missing thumbnail, a failing database.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>

#include "platform/ControllerDatabase.h"
#include "platform/testing/FakeMessages.h"
#include "synoptic/SynopticChoice.h"
#include "synoptic/frmSelSinottico.h"
#include "support/WaitBounds.h"

namespace tarn {
namespace {

namespace fs = std::filesystem;

class Chooser : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    folder = dir.path().toStdString();
    // The chooser looks for its thumbnails in this subfolder, so the test writes them there before
    // a dialog is made.
    fs::create_directories(folder / kSinotticoFolder);
    shared.Info.ControllerNumber = 1234;
    shared.SynopticPicture = "/before.jpg";
    shared.SynopticNumber = 9;
    // DialogResult starts true so that a way out has to set it false itself; a dialog that left it
    // alone would fail the cancel test.
    shared.DialogResult = true;  // a stale answer of an earlier dialog
  }
  // Opens the database file in the test's folder and gives controller 1234's row; an empty
  // optional is read by the tests as "no row was written".
  std::optional<ControllerRow> stored() {
    ControllerDatabase db;
    std::optional<ControllerRow> row;
    EXPECT_TRUE(db.open(ControllerDatabase::fileIn(folder)));
    EXPECT_TRUE(db.find(1234, row));
    return row;
  }
  // The family is set in shared before the dialog is made, because the list is already filled when
  // the constructor returns (tests count it at once); each call makes a new dialog over the same
  // folder and database file.
  std::unique_ptr<frmSelSinottico> open(std::uint8_t family) {
    shared.Info.InstallationFamily = family;
    return std::make_unique<frmSelSinottico>(shared, messages, folder, ControllerDatabase::fileIn(folder));
  }
  // Widgets are found by object name, so a renamed widget gives null here and the test
  // dereferences it.
  static QListWidget* list(QWidget& w) { return w.findChild<QListWidget*>(QStringLiteral("lstSinottico")); }
  static QLabel* image(QWidget& w) { return w.findChild<QLabel*>(QStringLiteral("Image1")); }
  static QPushButton* button(QWidget& w, const char* name) {
    return w.findChild<QPushButton*>(QString::fromLatin1(name));
  }

  QTemporaryDir dir;
  fs::path folder;
  Shared shared;
  FakeMessages messages;
};

TEST_F(Chooser, OkStoresTheChoiceAddingThenUpdatingTheRow) {
  // A thumbnail taller than its box is scaled into it.
  QImage thumb(406, 932, QImage::Format_RGB32);
  thumb.fill(Qt::blue);
  // The thumbnail of family 8's fourth item, 406 x 932 pixels: taller than the 203 x 233 box, so
  // it has to be scaled down to fit.
  ASSERT_TRUE(thumb.save(QString::fromStdString((folder / kSinotticoFolder / "4Tumb_Cas 4_Rastin.jpg").string()), "JPG"));

  auto w = open(8);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("  Installation"));
  // 4845 twips at 15 twips a pixel is 323 pixels.
  EXPECT_EQ(w->height(), 323);  // 3 x 450 + 3495 twips
  ASSERT_EQ(list(*w)->count(), 4);
  EXPECT_EQ(list(*w)->currentRow(), 0);
  // The fourth item loads the thumbnail saved above into the picture box.
  list(*w)->setCurrentRow(3);
  EXPECT_EQ(image(*w)->size(), QSize(203, 233));
  EXPECT_FALSE(image(*w)->pixmap().isNull());
  EXPECT_LE(image(*w)->pixmap().height(), 233);
  // Showing the thumbnail changes neither the box's size nor the window's.
  EXPECT_EQ(w->height(), 323);
  QTest::mouseClick(button(*w, "cmdOK"), Qt::LeftButton);
  EXPECT_EQ(w->result(), QDialog::Accepted);
  // The chosen picture has the thumbnail's name without its "Tumb_" part, in the Sinottico folder
  // under the test's folder.
  const std::string picture = (folder / "Sinottico" / "4Cas 4_Rastin.jpg").string();
  EXPECT_TRUE(shared.DialogResult);
  EXPECT_EQ(shared.SynopticPicture, picture);
  EXPECT_EQ(shared.SynopticNumber, 4);
  auto row = stored();
  ASSERT_TRUE(row);
  EXPECT_EQ(row->CAS, 8);
  EXPECT_EQ(row->SINOTTICO, 4);
  EXPECT_EQ(row->PICTURE, picture);
  // A row the dialog adds has " 0" in its telephone column.
  EXPECT_EQ(row->TELEFONO, " 0");

  // Family 4, second item: tag 3.
  w = open(4);
  list(*w)->setCurrentRow(1);
  EXPECT_EQ(image(*w)->text(), QStringLiteral("2Tumb_Cas 3_Nastor.jpg"));  // missing: its name in the box
  EXPECT_TRUE(image(*w)->pixmap().isNull());
  // The button's slot is called directly. The row added by the first dialog is now found with the
  // second choice, so the second save changed that row.
  w->cmdOK_Click();
  row = stored();
  EXPECT_EQ(row->CAS, 4);
  EXPECT_EQ(row->SINOTTICO, 2);
  EXPECT_EQ(row->PICTURE, (folder / "Sinottico" / "2Cas 3_Nastor.jpg").string());
  // Neither save put up a message box.
  EXPECT_TRUE(messages.boxes.empty());
}

// A row made beforehand with connection columns set: the dialog may change only its family, number
// and picture.
TEST_F(Chooser, ARegistryRowKeepsItsConnectionColumns) {
  ControllerRow reg;
  reg.NTARN = 1234;
  reg.TELEFONO = "0561";
  reg.COM = "COM 2";
  reg.MODEM = false;
  reg.VERSIONE = 1;
  {
    ControllerDatabase db;
    ASSERT_TRUE(db.open(ControllerDatabase::fileIn(folder)));
    ASSERT_TRUE(db.add(reg));
  }
  auto w = open(1);
  // The ninth item of family 1, whose picture number is 9.
  list(*w)->setCurrentRow(8);
  w->cmdOK_Click();
  const auto row = stored();
  EXPECT_EQ(row->TELEFONO, "0561");
  EXPECT_EQ(row->COM, "COM 2");
  EXPECT_EQ(row->MODEM, false);
  EXPECT_EQ(row->VERSIONE, 1);
  EXPECT_EQ(row->PICTURE, (folder / "Sinottico" / "9Cas 1_Irvelle.jpg").string());
}

// Each way runs on a fresh dialog, with DialogResult set back to true before it.
TEST_F(Chooser, CancelEscapeAndTheCloseBoxChangeNothing) {
  const std::function<void(frmSelSinottico&)> ways[] = {
      [](frmSelSinottico& w) { QTest::mouseClick(button(w, "cmdAnnulla"), Qt::LeftButton); },
      [](frmSelSinottico& w) { QTest::keyClick(&w, Qt::Key_Escape); },
      [](frmSelSinottico& w) { w.close(); },
  };
  for (const auto& way : ways) {
    shared.DialogResult = true;
    auto w = open(2);
    // Shown first, so that Escape and the close box act on a visible window.
    w->show();
    way(*w);
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(shared.DialogResult);
    EXPECT_EQ(shared.SynopticPicture, "/before.jpg");
    EXPECT_EQ(shared.SynopticNumber, 9);
    EXPECT_FALSE(stored());
  }
}

TEST_F(Chooser, AnUnknownFamilyOffersNothingToConfirm) {
  auto w = open(3);
  EXPECT_EQ(list(*w)->count(), 0);
  EXPECT_FALSE(button(*w, "cmdOK")->isEnabled());
  EXPECT_EQ(image(*w)->text(), QStringLiteral("Famille d'installation inconnue"));
  // Called directly, although the button is disabled: still nothing is written.
  w->cmdOK_Click();
  EXPECT_FALSE(stored());
  EXPECT_EQ(shared.SynopticNumber, 9);
}

TEST_F(Chooser, AFailingDatabaseIsShownAndTheChoiceIsUsedAnyway) {
  // A file that is not a database but long enough to be read as one: the save fails, the error is
  // shown in one Information box, and the choice is still kept and accepted.
  std::ofstream(ControllerDatabase::fileIn(folder), std::ios::binary)
      << "not a database, but long enough to be read as one's header .......................";
  auto w = open(1);
  w->cmdOK_Click();
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].icon, MessageIcon::Information);
  EXPECT_TRUE(messages.boxes[0].text.startsWith(QStringLiteral("Error Number: 26; Description: ")));
  EXPECT_TRUE(shared.DialogResult);
  EXPECT_EQ(shared.SynopticNumber, 1);
  EXPECT_EQ(w->result(), QDialog::Accepted);
}

// The dialog opens with the focus in the list, which shows it by a frame in
// the highlight colour; Tab goes on to "&Annuler" and "&Ok", and back.
TEST_F(Chooser, TheListHasTheFocusAndShowsIt) {
  auto w = open(1);
  w->show();
  w->activateWindow();
  // The focus and the Active palette group are only meaningful once the window is active.
  ASSERT_TRUE(testing::WaitForActive(w.get()));
  QListWidget* types = list(*w);
  const QColor highlight = types->palette().color(QPalette::Active, QPalette::Highlight);
  // The list's left and right inner edges half way down, below the selected
  // first item: framed when either of their two outer columns is the highlight.
  auto framed = [&] {
    QWidget* area = types->viewport();
    const QImage shot = area->grab().toImage();
    const int y = area->height() / 2, right = area->width() - 1;
    auto lit = [&](int x) { return QColor(shot.pixel(x, y)) == highlight; };
    return (lit(0) || lit(1)) && (lit(right) || lit(right - 1));
  };
  const struct {
    const char* focus;
    bool framed;
  } steps[] = {{"lstSinottico", true}, {"cmdAnnulla", false}, {"cmdOK", false}, {"lstSinottico", true}};
  // The first step checks the focus the dialog opens with; each step after it presses Tab once.
  bool first = true;
  for (const auto& step : steps) {
    if (!first) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    first = false;
    ASSERT_NE(QApplication::focusWidget(), nullptr) << step.focus;
    EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), step.focus);
    EXPECT_EQ(framed(), step.framed) << step.focus;
  }
}

}  // namespace
}  // namespace tarn
