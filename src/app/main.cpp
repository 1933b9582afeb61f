// tarnscope: the supervision panel of Tarn Control boards.

#include <QApplication>
#include <QTimer>
#include <utility>

#include "link/Shared.h"
#include "platform/ControllerDatabase.h"
#include "panel/frmNTarnControl.h"
#include "panel/frmPannello.h"
#include "platform/ProgramFolder.h"
#include "platform/QtFileDialogs.h"
#include "platform/QtMessages.h"
#include "platform/SettingsStore.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Message boxes without a title of their own show the application's name.
  // No display name is set: Qt would append it to every window caption.
  QApplication::setApplicationName(QStringLiteral("TarnScope"));
  // The window hides in the tray when minimised; the program ends with the
  // main window, not with the last visible window.
  QApplication::setQuitOnLastWindowClosed(false);

  tarn::Shared shared;
  tarn::SettingsStore settings;
  tarn::QtMessages messages;
  tarn::QtFileDialogs dialogs;
  tarn::frmPannello window(shared, settings, messages, dialogs);

  // --connect: at start-up, connect to the last controller used, as
  // "N° Tarn Control ..." then "C&onnecter" do; when that fails the registry
  // stays open with its message (the demo starts the panel so).
  bool connectAtStart = QApplication::arguments().contains(QStringLiteral("--connect"));

  window.setWindowOpener(tarn::frmPannello::MenuWindow::Registry, [&] {
    auto probe = [&window](int n) { return window.portCatalog().probe(n); };
    tarn::frmNTarnControl registry(shared, settings, messages, window.connectionLink(),
                                   window.requestEvents(), probe,
                                   tarn::ProgramFolder() / tarn::kControllerDatabaseFile, &window);
    if (std::exchange(connectAtStart, false)) {
      registry.cmdConnetti_Click();
      if (registry.result() == QDialog::Accepted) return;
    }
    registry.exec();
  });

  window.show();
  if (connectAtStart) {
    // A timer, not a queued call: the connection waits in nested event loops.
    QTimer::singleShot(100, &window, [&window] {
      if (QAction* item = window.menuItem(QStringLiteral("mnuNTarn"))) item->trigger();
    });
  }
  return app.exec();
}
