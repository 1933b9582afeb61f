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
#include <set>

#include "app/Openers.h"
#include "link/Shared.h"
#include "panel/frmPannello.h"
#include "platform/SettingsStore.h"
#include "platform/WindowRules.h"
#include "platform/testing/FakeFileDialogs.h"
#include "platform/testing/FakeMessages.h"
#include "support/TempDir.h"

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
  struct Case {
    const char* item;
    const char* window;
    const char* first;  // expected first focus, "" for none, nullptr: any field
  };
  const Case cases[] = {
      {"mnuNTarn", "frmNTarnControl", "cmbNTarnControl"},
      {"mnuParameter", "frmParam", nullptr},
      {"mnuAbout", "frmAbout", nullptr},
      {"mnuEdition", "frmCourbesMensile", nullptr},
  };
  testing::TempDir dir("tarn-rules");
  Shared shared;
  shared.SuperUserLevel = kFactoryLevel;  // the registry shows "write n. Tarn Control"
  SettingsStore settings(dir / "settings.ini");
  FakeMessages messages;
  FakeFileDialogs dialogs;
  frmPannello window(shared, settings, messages, dialogs);
  window.setQuitAction([] {});
  OpenerOptions options;
  options.databaseFile = dir / "TarnControl.db";
  InstallWindowOpeners(window, options);
  window.show();

  for (const Case& c : cases) {
    Seen seen;
    QTimer poll;
    int tries = 0;
    QObject::connect(&poll, &QTimer::timeout, &window, [&] {
      auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (++tries > 150) {
        poll.stop();
        if (modal) modal->reject();
        return;
      }
      if (modal == nullptr || !modal->isActiveWindow()) return;
      if (modal->objectName() != QString::fromLatin1(c.window)) {
        modal->reject();  // a box or a file box on the way: it goes
        return;
      }
      poll.stop();
      seen = Inspect(modal);
      modal->reject();
    });
    poll.start(20);
    QAction* item = window.menuItem(QString::fromLatin1(c.item));
    ASSERT_NE(item, nullptr) << c.item;
    item->setEnabled(true);
    item->trigger();
    poll.stop();
    ASSERT_TRUE(seen.found) << c.window << " did not open";
    EXPECT_FALSE(seen.firstActs) << c.window << ": first focus on " << seen.first.toStdString();
    EXPECT_TRUE(seen.firstShown) << c.window << ": the first focus does not show";
    if (c.first != nullptr) {
      EXPECT_EQ(seen.first.toStdString(), c.first) << c.window;
    }
    EXPECT_TRUE(seen.missed.isEmpty()) << c.window << ": Tab never reaches " << seen.missed.join(' ').toStdString();
    EXPECT_TRUE(seen.unringed.isEmpty()) << c.window << ": no ring on " << seen.unringed.join(' ').toStdString();
  }
}

}  // namespace
}  // namespace tarn
