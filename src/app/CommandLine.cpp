/*
 * Parses the program's arguments before any application object exists, and guards the
 * application's start against a missing display. ParseCommandLine registers the program's own
 * options and every option Qt takes itself, so Qt's options pass without a refusal and stay in
 * argv for QApplication; it returns the action, its text and its exit code for main to act on.
 * InstallNoDisplayHandler chains a message handler in front of the one it replaces, and
 * UninstallNoDisplayHandler puts that one back, so the two calls go in this order around the
 * application's construction.
 */
#include "app/CommandLine.h"

#include <QByteArray>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>

namespace tarn {
namespace {

// The options QApplication takes out of the command line itself; with a value
// or without one.
// or without one. -geometry, -title and -icon are the X11 spellings of
// -qwindowgeometry, -qwindowtitle and -qwindowicon, which Qt reads on X11.
// The help lists them all (kQtOptionsHelp), so keep both in step.
const char* const kQtValueOptions[] = {"platform", "platformpluginpath", "platformtheme", "plugin",
                                       "display", "style", "stylesheet", "qwindowgeometry",
                                       "qwindowtitle", "qwindowicon", "geometry", "title",
                                       "icon", "session", "qmljsdebugger"};
// Registered without a value name, so "-reverse x" leaves x as a positional argument, which
// ParseCommandLine refuses.
const char* const kQtFlagOptions[] = {"reverse", "sync", "nograb", "dograb", "widgetcount"};

const char kHelp[] =
    "usage: tarnscope [--connect]\n"
    "The supervision panel of Tarn Control hot-water controllers.\n"
    "\n"
    "  --connect     at start-up, connect to the last controller used\n"
    "                (as \"N\u00B0 Tarn Control ...\" then \"C&onnecter\" do)\n"
    "  -h, --help    show this help and end\n"
    "  -v, --version show the version and end\n"
    "Qt's own options, which go to Qt (see tarnscope(1)):\n"
    "  -platform NAME[:OPTIONS]  -platformpluginpath DIR  -platformtheme NAME\n"
    "  -plugin NAME  -display HOST:SCREEN  -style NAME  -stylesheet FILE\n"
    "  -geometry WxH+X+Y (-qwindowgeometry)  -title TEXT (-qwindowtitle)\n"
    "  -icon FILE (-qwindowicon)  -session ID  -qmljsdebugger VALUE\n"
    "  -reverse  -sync  -nograb  -dograb  -widgetcount\n"
    "\n"
    "Environment:\n"
    "  TARN_SETTINGS=FILE     settings file instead of ~/.config/TarnScope/TarnScope.ini\n"
    "  TARN_PROGRAM_DIR=DIR   program folder (data and TarnControl.db) instead of the\n"
    "                         installed data and ~/.local/share/TarnScope\n"
    "\n"
    "Exit status: 0 when the panel ends, 2 for a refused command line, 3 without a\n"
    "display to open the window on.\n"
    "See tarnscope(1); tarn-demo tries the panel on a simulated board.\n";

// The handler that qInstallMessageHandler returned at install; null while Qt's default was in
// place, and putting null back restores that default.
QtMessageHandler previousHandler = nullptr;

void NoDisplayHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  // Qt ends with this fatal message when no platform plugin could start:
  // without a display for xcb or wayland, that is the usual cause.
  if (type == QtFatalMsg && message.contains(QLatin1String("platform plugin"))) {
    // The message goes out in the local 8-bit encoding, as the terminal expects.
    std::fputs(NoDisplayText().toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    // _Exit ends at once, before Qt aborts on the fatal message; it skips destructors and atexit
    // work and does not flush stdio, hence the flush above.
    std::_Exit(kExitNoDisplay);
  }
  if (previousHandler) {
    previousHandler(type, context, message);
  } else {
    // With no earlier handler, every other message is still printed, one per line.
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
  }
}

}  // namespace

// Each variable shows as NAME=value, or "NAME vide" when unset or empty; with DISPLAY unset and
// WAYLAND_DISPLAY=wayland-0 the parenthesis reads "(DISPLAY vide, WAYLAND_DISPLAY=wayland-0)".
QString NoDisplayText() {
  auto shown = [](const char* name) {
    const QByteArray value = qgetenv(name);
    return value.isEmpty() ? QStringLiteral("%1 vide").arg(QLatin1String(name))
                           : QStringLiteral("%1=%2").arg(QLatin1String(name), QString::fromLocal8Bit(value));
  };
  return QStringLiteral(
             "tarnscope : aucun affichage n'est disponible (%1, %2) ; le panneau ne peut pas ouvrir sa "
             "fen\u00EAtre.\nLancez-le depuis une session graphique, ou sans affichage avec "
             "QT_QPA_PLATFORM=offscreen.\n")
      .arg(shown("DISPLAY"), shown("WAYLAND_DISPLAY"));
}

// Must run before the application object is built, since that is where Qt fails without a display.
void InstallNoDisplayHandler() { previousHandler = qInstallMessageHandler(NoDisplayHandler); }

void UninstallNoDisplayHandler() { qInstallMessageHandler(previousHandler); }

// The checks go in order: a parse error refuses, then help, then version, then stray arguments;
// "tarnscope --help stray" therefore answers Help with exit code 0.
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
  // A value name makes the parser take the next argument as the option's value, so "-platform
  // offscreen" leaves no stray "offscreen".
  for (const char* name : kQtValueOptions)
    parser.addOption(QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("value")));
  for (const char* name : kQtFlagOptions) parser.addOption(QCommandLineOption(QString::fromLatin1(name)));

  CommandLine line;
  // Returns a copy of line with exit code 2 and a hint to try --help after the reason.
  auto refuse = [&line](const QString& why) {
    line.action = CommandLine::Action::Refuse;
    line.exitCode = kExitRefused;
    line.text = QStringLiteral("tarnscope: %1\nTry 'tarnscope --help'.\n").arg(why);
    return line;
  };
  QStringList all = arguments;
  // parse() takes the first entry as the program's name, so an empty list gets one in its place.
  if (all.isEmpty()) all << QStringLiteral("tarnscope");
  // An unknown option, or a value option given without its value, fails here, and the parser's
  // error text becomes the reason.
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
  // Only the first stray argument is named in the refusal.
  if (!parser.positionalArguments().isEmpty())
    return refuse(QStringLiteral("unexpected argument '%1'.").arg(parser.positionalArguments().first()));
  // Run keeps exit code 0 and empty text.
  line.connectAtStart = parser.isSet(connect);
  return line;
}

}  // namespace tarn
