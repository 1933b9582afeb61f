// The command lines of tarnscope, tarn-sim, tarn-demo-setup and tarn-demo: what is read, what answers on
// the terminal and what is refused, in the parser and in the built programs
// (started without a display, so a window would fail them).

#include "app/CommandLine.h"
#include "support/Command.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace tarn {
namespace {

// One expectation for ParseCommandLine: the arguments, then the action, the connect flag, the exit
// code and a piece of text the answer must contain. An empty textHas matches any text, because
// every string contains the empty one.
struct ParseCase {
  const char* name;
  QStringList arguments;  // after the program's name
  CommandLine::Action action;
  bool connect;
  int exitCode;
  // This is checked with contains, so a fragment such as "tarnscope: " is enough and the whole
  // message need not be spelled out.
  const char* textHas;
};

// Refused lines expect exit code 2, while Help and Version expect 0. Qt's own options and flags,
// including the X11 spellings, leave the action at Run, but -geometry without its value is
// refused.
const ParseCase kParseCases[] = {
    {"Nothing", {}, CommandLine::Action::Run, false, 0, ""},
    {"Connect", {"--connect"}, CommandLine::Action::Run, true, 0, ""},
    {"Help", {"--help"}, CommandLine::Action::Help, false, 0, "--connect"},
    {"ShortHelp", {"-h"}, CommandLine::Action::Help, false, 0, "--version"},
    {"HelpWinsOverConnect", {"--connect", "--help"}, CommandLine::Action::Help, false, 0, "usage: tarnscope"},
    {"Version", {"--version"}, CommandLine::Action::Version, false, 0, "tarnscope 9.8.7\n"},
    {"ShortVersion", {"-v"}, CommandLine::Action::Version, false, 0, "9.8.7"},
    {"QtOptionsGoToQt", {"-platform", "offscreen", "--connect", "-style", "fusion"}, CommandLine::Action::Run, true,
     0, ""},
    // The X11 spellings Qt reads there, and the flags.
    {"X11OptionsGoToQt", {"-geometry", "800x300+10+10", "-title", "Chaufferie", "-icon", "t.png", "-display", ":1"},
     CommandLine::Action::Run, false, 0, ""},
    {"QtFlagsGoToQt", {"-reverse", "-widgetcount", "-sync", "--connect"}, CommandLine::Action::Run, true, 0, ""},
    {"QtOptionWithoutItsValue", {"-geometry"}, CommandLine::Action::Refuse, false, 2, "Missing value after '-geometry'"},
    {"HelpListsQtsOptions", {"--help"}, CommandLine::Action::Help, false, 0, "-geometry WxH+X+Y (-qwindowgeometry)"},
    {"HelpNamesTheExitStatuses", {"--help"}, CommandLine::Action::Help, false, 0,
     "2 for a refused command line, 3 without a\ndisplay"},
    {"UnknownOption", {"--conect"}, CommandLine::Action::Refuse, false, 2, "tarnscope: Unknown option 'conect'."},
    {"UnknownShortOption", {"-x"}, CommandLine::Action::Refuse, false, 2, "Try 'tarnscope --help'."},
    {"StrayArgument", {"1234"}, CommandLine::Action::Refuse, false, 2, "unexpected argument '1234'"},
    {"ValueGivenToAFlag", {"--connect=yes"}, CommandLine::Action::Refuse, false, 2, "tarnscope: "},
};

class CommandLineParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CommandLineParse, ReadsTheArguments) {
  const ParseCase& c = GetParam();
  // The program's name is put in front here, so each case lists only what follows it. "9.8.7" is
  // the version that the Version cases look for in the text.
  const CommandLine line = ParseCommandLine(QStringList{"tarnscope"} + c.arguments, QStringLiteral("9.8.7"));
  EXPECT_EQ(line.action, c.action);
  EXPECT_EQ(line.connectAtStart, c.connect);
  EXPECT_EQ(line.exitCode, c.exitCode);
  // On failure the whole text is printed, so a missing fragment can be seen against what was
  // actually written.
  EXPECT_TRUE(line.text.contains(QString::fromUtf8(c.textHas))) << line.text.toStdString();
}

// Each case's name becomes the test's suffix, so names must be unique and made only of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, CommandLineParse, ::testing::ValuesIn(kParseCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct ProgramRun {
  // Stays -1 until it is set from the finished command.
  int status = -1;
  std::string out, err;
};

// Runs a built program without a display: no DISPLAY, no WAYLAND_DISPLAY and
// the X11 platform, so a program that opened a window would fail.
ProgramRun RunProgram(const std::string& program, const std::string& arguments) {
  // Standard error is sent to a file in the test's temporary folder so that it can be read apart
  // from the standard output the command returns.
  const std::string errFile = (::tarn::testing::ProgramTempDir() / "stderr.txt").string();
  // env -u clears both display variables, and QT_QPA_PLATFORM=xcb forces X11, so a program that
  // opens a window finds no display. The arguments are pasted in unquoted, so the shell splits
  // them and "--family 3" arrives as two words.
  const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb " +
                              std::string(TARN_BIN_DIR) + "/" + program + " " + arguments + " 2>" + errFile;
  ProgramRun r;
  const testing::CommandResult run = testing::RunCommand(command, /*withErrors=*/false);
  r.out = run.output;
  r.status = testing::ExitCode(run.status);
  // When the file cannot be opened, r.err stays empty.
  if (std::FILE* e = std::fopen(errFile.c_str(), "r")) {
    std::array<char, 4096> buf{};
    // The file is read in 4096-byte chunks until fread returns 0, and only the n bytes read each
    // time are appended.
    std::size_t n = 0;
    while ((n = std::fread(buf.data(), 1, buf.size(), e)) > 0) r.err.append(buf.data(), n);
    std::fclose(e);
  }
  return r;
}

// One run of a built program: its name, its arguments as a single shell string, the exit status
// expected, and the fragments to look for in each stream.
struct ProgramCase {
  const char* name;
  const char* program;
  const char* arguments;
  int status;
  const char* outHas;  // "" : stdout stays empty
  const char* errHas;  // "" : stderr stays empty
};

// Help and version end with 0, a refused line with 2, and a run with no display with 3.
// TARN_VERSION_TEXT joins the literals around it, so the expected line is the name, a space, the
// version and a newline.
const ProgramCase kProgramCases[] = {
    {"PanelHelp", "tarnscope", "--help", 0, "--connect", ""},
    {"PanelVersion", "tarnscope", "--version", 0, "tarnscope " TARN_VERSION_TEXT "\n", ""},
    {"PanelUnknownOption", "tarnscope", "--bogus", 2, "", "tarnscope: Unknown option 'bogus'."},
    {"PanelStrayArgument", "tarnscope", "extra", 2, "", "unexpected argument 'extra'"},
    {"SimHelp", "tarn-sim", "--help", 0, "--modem-fail", ""},
    {"SimVersion", "tarn-sim", "--version", 0, "tarn-sim " TARN_VERSION_TEXT "\n", ""},
    {"SimUnknownOption", "tarn-sim", "--bogus", 2, "", "tarn-sim: unknown option --bogus"},
    {"SimBadValue", "tarn-sim", "--family 3", 2, "", "--family: the family is 1, 2, 4 or 8"},
    {"SimMissingValue", "tarn-sim", "--number", 2, "", "tarn-sim: --number: the value N is missing"},
    {"SimMissingValueAfterOthers", "tarn-sim", "--freeze --link", 2, "", "--link: the value PATH is missing"},
    {"DemoSetupHelp", "tarn-demo-setup", "--help", 0, "usage: tarn-demo-setup SETTINGS.ini", ""},
    {"DemoSetupVersion", "tarn-demo-setup", "--version", 0, "tarn-demo-setup " TARN_VERSION_TEXT "\n", ""},
    {"DemoSetupWrongArguments", "tarn-demo-setup", "a b", 2, "", "Try 'tarn-demo-setup --help'."},
    {"DemoHelp", "tarn-demo", "--help", 0, "usage: tarn-demo [--dir DIR]", ""},
    {"DemoVersion", "tarn-demo", "--version", 0, "tarn-demo " TARN_VERSION_TEXT "\n", ""},
    // Without a display: a message that says so and its own status, not Qt's abort.
    {"PanelWithoutDisplay", "tarnscope", "", 3, "", "tarnscope : aucun affichage n'est disponible (DISPLAY vide"},
    {"PanelConnectWithoutDisplay", "tarnscope", "--connect", 3, "", "QT_QPA_PLATFORM=offscreen"},
};

class ProgramCommandLine : public ::testing::TestWithParam<ProgramCase> {};

// Each case starts a real process from TARN_BIN_DIR, so the programs must be built first.
TEST_P(ProgramCommandLine, AnswersWithoutADisplay) {
  const ProgramCase& c = GetParam();
  const ProgramRun r = RunProgram(c.program, c.arguments);
  // Both streams are printed when the status differs, to show why.
  EXPECT_EQ(r.status, c.status) << r.out << r.err;
  // An empty fragment means the stream must be empty outright, since find("") would succeed on any
  // output.
  if (*c.outHas == '\0') {
    EXPECT_EQ(r.out, "");
  } else {
    EXPECT_NE(r.out.find(c.outHas), std::string::npos) << r.out;
  }
  if (*c.errHas == '\0') {
    EXPECT_EQ(r.err, "");
  } else {
    EXPECT_NE(r.err.find(c.errHas), std::string::npos) << r.err;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgramCommandLine, ::testing::ValuesIn(kProgramCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Qt's own abort text never reaches the user, whatever is started without a display.
TEST(ProgramWithoutDisplay, EndsWithoutQtsAbort) {
  // "-style fusion" is a Qt option, so the parser lets the run go on until it needs a display, and
  // it must then end with kExitNoDisplay.
  const ProgramRun r = RunProgram("tarnscope", "-style fusion");
  EXPECT_EQ(r.status, kExitNoDisplay) << r.err;
  // Neither Qt's abort text nor a core-dump report may appear in standard error.
  EXPECT_EQ(r.err.find("Reinstalling the application"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("core dumped"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace tarn
