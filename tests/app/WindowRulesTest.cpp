// The rules every window follows, checked over the windows the main menu
// opens, as the program opens them: the first focus is on no control that
// acts and shows; Tab reaches every control that acts (an option button by
// its group), each drawn with the focus ring.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <memory>
#include <set>
#include <vector>
#include <string>

#include "MenuWindows.h"
#include "curves/frmPrinter.h"
#include "monthly/frmSpecialMsgBox.h"
#include "panel/frmSuperUserChange.h"
#include "platform/ProgramFolder.h"
#include "platform/testing/FakePrinterService.h"
#include "synoptic/frmSelSinottico.h"
#include "platform/WindowRules.h"
#include "support/WaitBounds.h"

namespace tarn {
namespace {

struct Seen {
  bool found = false;
  QString first;         // object name of the first focus, "" for none
  bool firstActs = false;
  bool firstShown = false;
  QStringList missed;    // acting controls Tab never reached
  QStringList unringed;  // controls the focus reached without a ring
};

bool RingGoesRound(QWidget* window, QWidget* focused) {
  QWidget* ring = FocusRingOf(window);
  if (ring == nullptr || !ring->isVisible()) return false;
  QWidget* target = focused;
  if (target->parentWidget() != ring->parentWidget()) target = target->parentWidget();  // a combo's field
  return target != nullptr && ring->geometry().united(target->geometry()) == ring->geometry();
}

Seen Inspect(QWidget* window) {
  Seen seen;
  seen.found = true;
  QWidget* first = QApplication::focusWidget();
  if (first != nullptr && first != window) {
    // An editable combo's field stands for the combo.
    const bool field = first->parentWidget() != nullptr && first->parentWidget()->inherits("QComboBox");
    seen.first = field ? first->parentWidget()->objectName() : first->objectName();
    seen.firstActs = IsActingControl(first);
    seen.firstShown = RingGoesRound(window, first);
  } else {
    seen.firstShown = true;  // no focus at all: nothing acts on a key
  }
  std::set<QWidget*> acting;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (w->window() != window || !w->isVisibleTo(window) || !w->isEnabled()) continue;
    if (IsActingControl(w) || qobject_cast<QRadioButton*>(w) != nullptr) acting.insert(w);
  }
  std::set<QWidget*> reached;
  for (int i = 0; i < 80; ++i) {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus != nullptr ? focus : window, Qt::Key_Tab);
    QWidget* now = QApplication::focusWidget();
    if (now == nullptr || now->window() != window) break;
    reached.insert(now);
    if (!RingGoesRound(window, now)) seen.unringed << now->objectName();
  }
  for (QWidget* w : acting) {
    if (reached.count(w) != 0) continue;
    if (qobject_cast<QRadioButton*>(w) != nullptr) {
      bool group = false;
      for (QWidget* r : reached) group = group || (qobject_cast<QRadioButton*>(r) && r->parentWidget() == w->parentWidget());
      if (group) continue;  // one Tab stop, the arrows choose within it
    }
    seen.missed << w->objectName();
  }
  seen.unringed.removeDuplicates();
  return seen;
}

TEST(WindowRules, EveryWindowOfTheMenuOpensSafelyAndTabReachesWhatActs) {
  ASSERT_TRUE(WindowRulesApply());
  testing::MenuWindowsRig rig;
  for (const testing::MenuWindow& w : testing::kMenuWindows) {
    Seen seen;
    EXPECT_TRUE(rig.open(w, [&seen](QDialog& dialog) { seen = Inspect(&dialog); })) << w.window << " did not open";
    if (!seen.found) continue;
    EXPECT_FALSE(seen.firstActs) << w.window << ": first focus on " << seen.first.toStdString();
    EXPECT_TRUE(seen.firstShown) << w.window << ": the first focus does not show";
    EXPECT_TRUE(seen.missed.isEmpty()) << w.window << ": Tab never reaches " << seen.missed.join(' ').toStdString();
    EXPECT_TRUE(seen.unringed.isEmpty()) << w.window << ": no ring on " << seen.unringed.join(' ').toStdString();
    // Where the windows with a plain first choice open.
    if (std::string(w.window) == "frmNTarnControl") {
      EXPECT_EQ(seen.first.toStdString(), "cmbNTarnControl") << "the number's field, never the write button";
    }
    if (std::string(w.window) == "frmAbout") {
      EXPECT_EQ(seen.first.toStdString(), "txtAbout") << "its text, not its button";
    }
  }
}

// The windows that other windows open (the installation chooser, the printer
// choice, the super-user level, the report's list of files read), shown as
// their openers show them.
TEST(WindowRules, TheWindowsOtherWindowsOpenFollowTheRulesToo) {
  testing::TempDir dir("tarn-rules");
  Shared shared;
  shared.Info.InstallationFamily = 1;
  SettingsStore settings(dir / "settings.ini");
  FakeMessages messages;
  FakePrinterService printers({QStringLiteral("Bureau"), QStringLiteral("Atelier")},
                              QString::fromStdString(dir.path().string()));
  frmSpecialMsgBox files;
  files.setSizeMsg(2);
  files.setIndexMsg(1);
  files.AddMsg(QStringLiteral("11111_20120201.log"), 0, false);
  std::vector<std::unique_ptr<QDialog>> windows;
  windows.push_back(std::make_unique<frmSelSinottico>(shared, messages, ProgramFolder(), ControllerDatabaseFile()));
  windows.push_back(std::make_unique<frmPrinter>(shared, printers));
  windows.push_back(std::make_unique<frmSuperUserChange>(shared, settings, messages));
  for (const auto& w : windows) {
    w->show();
    w->activateWindow();
    ASSERT_TRUE(testing::WaitForActive(w.get())) << w->objectName().toStdString();
    const Seen seen = Inspect(w.get());
    const std::string name = w->objectName().toStdString();
    EXPECT_FALSE(seen.firstActs) << name << ": first focus on " << seen.first.toStdString();
    EXPECT_FALSE(seen.first.isEmpty()) << name << ": each has a field to open on";
    EXPECT_TRUE(seen.firstShown) << name << ": the first focus does not show";
    EXPECT_TRUE(seen.missed.isEmpty()) << name << ": Tab never reaches " << seen.missed.join(' ').toStdString();
    EXPECT_TRUE(seen.unringed.isEmpty()) << name << ": no ring on " << seen.unringed.join(' ').toStdString();
    w->reject();
  }
  files.show();
  files.activateWindow();
  ASSERT_TRUE(testing::WaitForActive(&files));
  const Seen seen = Inspect(&files);
  EXPECT_FALSE(seen.firstActs) << "frmSpecialMsgBox: first focus on " << seen.first.toStdString();
  EXPECT_TRUE(seen.missed.isEmpty()) << "frmSpecialMsgBox: " << seen.missed.join(' ').toStdString();
  EXPECT_TRUE(seen.unringed.isEmpty()) << "frmSpecialMsgBox: " << seen.unringed.join(' ').toStdString();
  files.hide();
}

}  // namespace
}  // namespace tarn
