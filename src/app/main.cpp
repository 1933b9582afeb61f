// tarnscope: the supervision panel of Tarn Control boards.

#include <QApplication>

#include "link/Shared.h"
#include "panel/ControllerDatabase.h"
#include "panel/PanelLink.h"
#include "panel/frmNTarnControl.h"
#include "panel/frmPannello.h"
#include "platform/ProgramFolder.h"
#include "platform/QtFileDialogs.h"
#include "platform/QtMessages.h"
#include "platform/SettingsStore.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("TarnScope"));
  QApplication::setApplicationDisplayName(QStringLiteral("TarnScope"));
  // The window hides in the tray when minimised; the program ends with the
  // main window, not with the last visible window.
  QApplication::setQuitOnLastWindowClosed(false);

  tarn::Shared shared;
  tarn::SettingsStore settings;
  tarn::QtMessages messages;
  tarn::QtFileDialogs dialogs;
  tarn::frmPannello window(shared, settings, messages, dialogs);

  window.setWindowOpener(tarn::frmPannello::MenuWindow::Registry, [&] {
    auto probe = [&window](int n) { return tarn::ProbePort(window.portCatalog(), n); };
    tarn::frmNTarnControl registry(shared, settings, messages, window.connectionLink(), probe,
                                   tarn::ProgramFolder() / tarn::kControllerDatabaseFile, &window);
    registry.exec();
  });

  window.show();
  return app.exec();
}
