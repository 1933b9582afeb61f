// "EDITION" of the main window opens the monthly chart, modal and without an owner.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include "app/MonthChartOpeners.h"
#include "link/Shared.h"
#include "monthly/frmCourbesMensile.h"
#include "panel/frmPannello.h"
#include "platform/SettingsStore.h"
#include "platform/testing/FakeFileDialogs.h"
#include "platform/testing/FakeMessages.h"

namespace tarn {
namespace {

TEST(MonthChartOpeners, EditionOpensTheChartModallyWithoutAnOwner) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  SettingsStore settings(std::filesystem::path(dir.path().toStdString()) / "t.ini");
  // Points the history folder at the empty temporary folder, so the chart opens on a month in
  // which every day file is missing.
  settings.set("LogFolderInput", dir.path().toStdString());  // an empty history folder
  Shared shared;
  FakeMessages messages;
  FakeFileDialogs dialogs;
  frmPannello window(shared, settings, messages, dialogs);
  InstallMonthChartOpeners(window);
  QAction* edition = window.menuItem(QStringLiteral("mnuEdition"));
  ASSERT_NE(edition, nullptr);
  edition->setEnabled(true);  // as once a controller is connected

  bool seen = false, modal = false, ownerless = false, loaded = false;
  // The flags are checked right after trigger() with no wait, so this timer must fire inside the
  // event loop that runs while the chart is open. The 200 ms delay gives the chart time to show
  // before it is inspected.
  QTimer::singleShot(200, [&] {
    auto* chart = qobject_cast<frmCourbesMensile*>(QApplication::activeModalWidget());
    if (chart == nullptr) {
      // If the chart is not the active modal widget, any visible top-level chart is taken instead,
      // so a chart shown without modality fails on `modal` rather than on `seen`.
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* c = qobject_cast<frmCourbesMensile*>(w); c && c->isVisible()) chart = c;
    }
    if (chart == nullptr) return;
    seen = true;
    modal = chart->isModal();
    ownerless = chart->parent() == nullptr;
    loaded = chart->monthLoaded();  // a month of missing days
    // Rejecting closes the chart so that trigger() can return to the checks below.
    chart->reject();
  });
  edition->trigger();
  EXPECT_TRUE(seen);
  EXPECT_TRUE(modal);
  EXPECT_TRUE(ownerless);
  EXPECT_TRUE(loaded);
}

}  // namespace
}  // namespace tarn
