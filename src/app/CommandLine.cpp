#include "app/CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace tarn {
namespace {

// The options QApplication takes out of the command line itself; with a value
// or without one.
const char* const kQtValueOptions[] = {"platform", "platformpluginpath", "platformtheme", "plugin",
                                       "display", "style", "stylesheet", "qwindowgeometry",
                                       "qwindowtitle", "qwindowicon", "session", "widgetcount"};
const char* const kQtFlagOptions[] = {"reverse", "sync", "nograb", "dograb"};

const char kHelp[] =
    "usage: tarnscope [--connect]\n"
    "The supervision panel of Tarn Control hot-water controllers.\n"
    "\n"
    "  --connect     at start-up, connect to the last controller used\n"
    "                (as \"N\u00B0 Tarn Control ...\" then \"C&onnecter\" do)\n"
    "  -h, --help    show this help and end\n"
    "  -v, --version show the version and end\n"
    "Qt's own options (-platform NAME, -display NAME, -style NAME, ...) go to Qt.\n"
    "\n"
    "Environment:\n"
    "  TARN_SETTINGS=FILE     settings file instead of ~/.config/TarnScope/TarnScope.ini\n"
    "  TARN_PROGRAM_DIR=DIR   program folder (data and TarnControl.db) instead of the\n"
    "                         installed data and ~/.local/share/TarnScope\n"
    "See tarnscope(1).\n";

}  // namespace

CommandLine ParseCommandLine(const QStringList& arguments, const QString& version) {
  QCommandLineParser parser;
  // "-platform offscreen" as Qt spells its own options; "-h" and "-v" still work.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QCommandLineOption connect(QStringLiteral("connect"));
  const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
  const QCommandLineOption showVersion(QStringList{QStringLiteral("v"), QStringLiteral("version")});
  parser.addOption(connect);
  parser.addOption(help);
  parser.addOption(showVersion);
  for (const char* name : kQtValueOptions)
    parser.addOption(QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("value")));
  for (const char* name : kQtFlagOptions) parser.addOption(QCommandLineOption(QString::fromLatin1(name)));

  CommandLine line;
  auto refuse = [&line](const QString& why) {
    line.action = CommandLine::Action::Refuse;
    line.exitCode = 2;
    line.text = QStringLiteral("tarnscope: %1\nTry 'tarnscope --help'.\n").arg(why);
    return line;
  };
  QStringList all = arguments;
  if (all.isEmpty()) all << QStringLiteral("tarnscope");
  if (!parser.parse(all)) return refuse(parser.errorText());
  if (parser.isSet(help)) {
    line.action = CommandLine::Action::Help;
    line.text = QString::fromUtf8(kHelp);
    return line;
  }
  if (parser.isSet(showVersion)) {
    line.action = CommandLine::Action::Version;
    line.text = QStringLiteral("tarnscope %1\n").arg(version);
    return line;
  }
  if (!parser.positionalArguments().isEmpty())
    return refuse(QStringLiteral("unexpected argument '%1'.").arg(parser.positionalArguments().first()));
  line.connectAtStart = parser.isSet(connect);
  return line;
}

}  // namespace tarn
