#pragma once
// The program's command line, read before any window or display is opened:
// --help and --version answer on the terminal, an unknown option or a stray
// argument is refused (exit code 2) instead of being ignored.

#include <QString>
#include <QStringList>

namespace tarn {

struct CommandLine {
  enum class Action { Run, Help, Version, Refuse };
  Action action = Action::Run;
  bool connectAtStart = false;  // --connect
  QString text;                 // Help, Version: for stdout; Refuse: for stderr
  int exitCode = 0;             // Help, Version: 0; Refuse: 2
};

// The program's exit statuses besides 0 (a normal end).
inline constexpr int kExitRefused = 2;    // an option or argument refused
inline constexpr int kExitNoDisplay = 3;  // no display to open the window on

// While the application object opens the display: when Qt finds no display
// (no platform plugin can start), the program ends with kExitNoDisplay and a
// message that says so, instead of Qt's abort. Qt's own warnings before it
// still show. Uninstalled once the application object exists.
void InstallNoDisplayHandler();
void UninstallNoDisplayHandler();

// The message of a start without a display, naming DISPLAY and WAYLAND_DISPLAY
// as they are (for the handler above and its test).
QString NoDisplayText();

// `arguments` as main() gets them, the program's name first. Qt's own options
// (-platform NAME, -display NAME, -style NAME, ...) are accepted and left to
// QApplication. `version` is the program's version text ("2.1.5").
CommandLine ParseCommandLine(const QStringList& arguments, const QString& version);

}  // namespace tarn
