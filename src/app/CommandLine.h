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

// `arguments` as main() gets them, the program's name first. Qt's own options
// (-platform NAME, -display NAME, -style NAME, ...) are accepted and left to
// QApplication. `version` is the program's version text ("2.1.5").
CommandLine ParseCommandLine(const QStringList& arguments, const QString& version);

}  // namespace tarn
