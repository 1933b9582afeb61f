// tarnscope: the supervision panel of Tarn Control boards.

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <cstdio>

#include "app/CommandLine.h"
#include "app/Openers.h"
#include "common/Version.h"
#include "link/Shared.h"
#include "panel/frmPannello.h"
#include "platform/QtFileDialogs.h"
#include "platform/QtMessages.h"
#include "platform/SettingsStore.h"
#include "platform/SystemQuit.h"
#include "platform/WindowRules.h"

int main(int argc, char** argv) {
  // The command line is read before Qt opens the display: --help, --version
  // and a refused option answer without a window (and without a display).
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  const tarn::CommandLine line = tarn::ParseCommandLine(arguments, QString::fromLatin1(tarn::VersionText()));
  if (line.action != tarn::CommandLine::Action::Run) {
    std::fputs(line.text.toLocal8Bit().constData(),
               line.action == tarn::CommandLine::Action::Refuse ? stderr : stdout);
    return line.exitCode;
  }

  // Without a display Qt would abort; the program ends with a message instead.
  tarn::InstallNoDisplayHandler();
  tarn::PanelApplication app(argc, argv);
  tarn::UninstallNoDisplayHandler();
  // Message boxes without a title of their own show the application's name.
  // No display name is set: Qt would append it to every window caption.
  QApplication::setApplicationName(QStringLiteral("TarnScope"));
  // The desktop entry of the installed program (its icon on Wayland).
  QGuiApplication::setDesktopFileName(QStringLiteral("tarnscope"));
  // The window hides in the tray when minimised; the program ends with the
  // main window, not with the last visible window.
  QApplication::setQuitOnLastWindowClosed(false);

  // A logout, a shutdown or `kill` ends the panel as "&Quitter" does: the
  // port closes (its lock goes) and a file being written leaves no temporary.
  // Set up before the settings and the window: an end asked while they are
  // read is guaranteed too (a second stage within 2 s, status 0).
  tarn::frmPannello* windowAtEnd = nullptr;
  tarn::SystemQuit systemQuit([&windowAtEnd] {
    QAction* quit = windowAtEnd != nullptr ? windowAtEnd->menuItem(QStringLiteral("mnuUscita")) : nullptr;
    if (quit != nullptr) {
      quit->trigger();
    } else {
      QCoreApplication::exit(0);
    }
  });

  tarn::Shared shared;
  tarn::SettingsStore settings;
  // A settings file that is no regular file (a FIFO) was not read: the panel
  // says so and starts with the defaults; nothing is written over it.
  if (const std::string problem = settings.readProblem(); !problem.empty()) {
    std::fprintf(stderr, "tarnscope: %s\n", problem.c_str());
  }
  tarn::QtMessages messages;
  tarn::QtFileDialogs dialogs;
  tarn::frmPannello window(shared, settings, messages, dialogs);

  // --connect: at start-up, connect to the last controller used.
  tarn::OpenerOptions options;
  options.connectAtStart = line.connectAtStart;
  tarn::InstallWindowOpeners(window, options);
  windowAtEnd = &window;

  window.show();
  if (options.connectAtStart) {
    // A timer, not a queued call: the connection waits in nested event loops.
    QTimer::singleShot(100, &window, [&window] {
      if (QAction* item = window.menuItem(QStringLiteral("mnuNTarn"))) item->trigger();
    });
  }
  return app.exec();
}
