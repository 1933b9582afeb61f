// "CREATION" in the main window's menu opens the month selection dialog
// through the openers main.cpp installs.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include "HistoryFixture.h"
#include "app/MonthlyOpeners.h"
#include "monthly/frmSelectMese.h"
#include "panel/frmPannello.h"
#include "platform/SettingsStore.h"
#include "platform/testing/FakeFileDialogs.h"
#include "platform/testing/FakeMessages.h"

namespace tarn {
namespace {

TEST(CreationMenuTest, OpensTheMonthDialogWhichReadsTheLastControllerNumber) {
  monthlytest::TempFolder dir;
  SettingsStore settings(dir / "t.ini");
  settings.set("LastMatricola", "4321");
  Shared shared;
  FakeMessages messages;
  FakeFileDialogs dialogs;
  frmPannello window(shared, settings, messages, dialogs);
  InstallMonthlyOpeners(window);
  // The test asserts that the menu item is enabled only after this call.
  window.SetConnectionOK();
  QAction* creation = window.menuItem(QStringLiteral("mnuCreation"));
  ASSERT_NE(creation, nullptr);
  ASSERT_TRUE(creation->isEnabled());

  QString caption;
  // The dialog is looked for as the active modal widget, so it is polled from a timer started
  // before the trigger. Every 5 ms the callback does nothing until the dialog is visible. Then it
  // stops and deletes itself, keeps the caption and presses Cancel, which lets trigger return.
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [&caption, timer] {
    auto* d = qobject_cast<frmSelectMese*>(QApplication::activeModalWidget());
    if (d == nullptr || !d->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    caption = d->windowTitle();
    d->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
  });
  timer->start();
  creation->trigger();
  EXPECT_EQ(caption, QStringLiteral("Sélectionnez le mois et ANNÉE"));
  // The controller number is the "LastMatricola" value 4321 set in the settings above, read while
  // the dialog opened.
  EXPECT_EQ(shared.Info.ControllerNumber, 4321);
  EXPECT_TRUE(messages.boxes.empty());
}

}  // namespace
}  // namespace tarn
