// tarnscope: the supervision panel of Tarn Control boards.

#include <QAction>
#include <QApplication>
#include <QTimer>

#include "app/Openers.h"
#include "app/QtTranslations.h"
#include "link/Shared.h"
#include "panel/frmPannello.h"
#include "platform/QtFileDialogs.h"
#include "platform/QtMessages.h"
#include "platform/SettingsStore.h"
#include "platform/SystemQuit.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Message boxes without a title of their own show the application's name.
  // No display name is set: Qt would append it to every window caption.
  QApplication::setApplicationName(QStringLiteral("TarnScope"));
  // The window hides in the tray when minimised; the program ends with the
  // main window, not with the last visible window.
  QApplication::setQuitOnLastWindowClosed(false);
  // Qt's file boxes and standard buttons speak the system's language too.
  tarn::InstallQtTranslations(app);

  tarn::Shared shared;
  tarn::SettingsStore settings;
  tarn::QtMessages messages;
  tarn::QtFileDialogs dialogs;
  tarn::frmPannello window(shared, settings, messages, dialogs);

  // --connect: at start-up, connect to the last controller used.
  tarn::OpenerOptions options;
  options.connectAtStart = QApplication::arguments().contains(QStringLiteral("--connect"));
  tarn::InstallWindowOpeners(window, options);
  // A logout, a shutdown or `kill` ends the panel as "&Quitter" does: the
  // port closes (its lock goes) and a file being written leaves no temporary.
  tarn::SystemQuit systemQuit([&window] {
    if (QAction* quit = window.menuItem(QStringLiteral("mnuUscita"))) quit->trigger();
  });

  window.show();
  if (options.connectAtStart) {
    // A timer, not a queued call: the connection waits in nested event loops.
    QTimer::singleShot(100, &window, [&window] {
      if (QAction* item = window.menuItem(QStringLiteral("mnuNTarn"))) item->trigger();
    });
  }
  return app.exec();
}
