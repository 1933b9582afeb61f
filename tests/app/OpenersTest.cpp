// The openers the program installs, installed in a main window offscreen:
// each menu entry opens its window over the main window.

#include "app/Openers.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "link/Shared.h"
#include "panel/frmPannello.h"
#include "platform/SettingsStore.h"
#include "platform/testing/FakeFileDialogs.h"
#include "platform/testing/FakeMessages.h"

namespace tarn {
namespace {

TEST(Openers, TheRegistryOpensFromTheMenuOverTheMainWindow) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::filesystem::path folder = dir.path().toStdString();
  Shared shared;
  SettingsStore settings(folder / "settings.ini");
  FakeMessages messages;
  FakeFileDialogs dialogs;
  frmPannello window(shared, settings, messages, dialogs);
  window.setQuitAction([] {});
  OpenerOptions options;
  options.databaseFile = folder / "TarnControl.db";
  InstallWindowOpeners(window, options);

  QString title;
  bool modal = false, overTheWindow = false;
  QTimer::singleShot(50, &window, [&] {
    auto* registry = window.findChild<QDialog*>(QStringLiteral("frmNTarnControl"));
    if (registry == nullptr) return;
    title = registry->windowTitle();
    modal = registry->isModal();
    overTheWindow = registry->parentWidget() == &window;
    registry->reject();
  });
  window.menuItem(QStringLiteral("mnuNTarn"))->trigger();
  EXPECT_EQ(title, QStringLiteral("  N\u00B0 Tarn Control"));
  EXPECT_TRUE(modal);
  EXPECT_TRUE(overTheWindow);
  EXPECT_TRUE(std::filesystem::exists(options.databaseFile));  // the registry opened its database
  EXPECT_EQ(shared.CommState, kStateIdle);                      // closed without connecting: no identification
  EXPECT_TRUE(messages.boxes.empty());
}

}  // namespace
}  // namespace tarn
