/*
 * Checks how tarn-fetch reads its arguments and formats its report. Each row of a case table goes
 * through ParseFetchCommandLine with the version "9.8.7". The test then checks the chosen action,
 * a piece of the resulting text and, for a run, every parsed field. A refusal must carry
 * kFetchUsage, start with the program's prefix and point at --help. Further tests cover the usage
 * text, how OneLine flattens details, the text progress bar and how WorseStatus ranks two exit
 * statuses.
 */
#include "fetch/FetchCommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fetch/FetchReport.h"

namespace tarn {
namespace {

using Action = FetchCommandLine::Action;

// The defaults describe a plain run: no --all, kMaxLastDays days, no events, no folder, not quiet.
// An empty text matches any output, because find("") returns 0.
struct LineCase {
  const char* name;
  std::vector<std::string> args;
  Action action;
  std::vector<std::int32_t> numbers;
  bool all = false;
  int lastDays = kMaxLastDays;
  bool events = false;
  const char* folder = nullptr;
  bool quiet = false;
  const char* text = "";  // a part of the text (help, version, refusal)
};

// Duplicate numbers are dropped and the first order is kept, so 2345 1234 2345 reads as {2345,
// 1234}. Help wins even after a number. Number, range and pairing errors all end in Refuse.
const LineCase kLines[] = {
    {"OneNumber", {"1234"}, Action::Run, {1234}},
    {"NumbersOnceEachInOrder", {"2345", "1234", "2345"}, Action::Run, {2345, 1234}},
    {"All", {"--all"}, Action::Run, {}, true},
    {"AllAsTheUnitsInstance", {"all"}, Action::Run, {}, true},
    {"EveryOption", {"--last", "3", "--events", "--folder", "/srv/log", "-q", "1234"}, Action::Run, {1234}, false, 3,
     true, "/srv/log", true},
    {"OptionsWithEquals", {"--last=40", "--folder=/a b", "--quiet", "1234"}, Action::Run, {1234}, false, 40, false,
     "/a b", true},
    {"DashDashEndsOptions", {"--", "1234"}, Action::Run, {1234}},
    {"Help", {"1234", "--help"}, Action::Help, {}, false, kMaxLastDays, false, nullptr, false, "--last N"},
    {"ShortHelp", {"-h"}, Action::Help, {}, false, kMaxLastDays, false, nullptr, false, "4 the\nfolder"},
    {"Version", {"--version"}, Action::Version, {}, false, kMaxLastDays, false, nullptr, false, "tarn-fetch 9.8.7\n"},
    {"NothingToFetch", {}, Action::Refuse, {}, false, kMaxLastDays, false, nullptr, false, "no controller number"},
    {"UnknownOption", {"--bogus", "1234"}, Action::Refuse, {}, false, kMaxLastDays, false, nullptr, false,
     "unknown option '--bogus'"},
    {"NumberTooShort", {"123"}, Action::Refuse, {}, false, kMaxLastDays, false, nullptr, false,
     "'123' is not a controller number"},
    {"NumberTooLarge", {"32768"}, Action::Refuse, {}, false, kMaxLastDays, false, nullptr, false, "not a controller"},
    {"NumberWithLetters", {"12ab"}, Action::Refuse, {}, false, kMaxLastDays, false, nullptr, false, "not a controller"},
    {"LastZero", {"--last", "0", "1234"}, Action::Refuse, {}, false, kMaxLastDays, false, nullptr, false,
     "from 1 to 40"},
    {"LastTooMany", {"--last=41", "1234"}, Action::Refuse, {}, false, kMaxLastDays, false, nullptr, false,
     "from 1 to 40"},
    {"LastWithoutValue", {"1234", "--last"}, Action::Refuse, {}, false, kMaxLastDays, false, nullptr, false,
     "needs a number"},
    {"FolderEmpty", {"--folder=", "1234"}, Action::Refuse, {}, false, kMaxLastDays, false, nullptr, false,
     "needs a folder"},
    {"FlagWithValue", {"--events=yes", "1234"}, Action::Refuse, {}, false, kMaxLastDays, false, nullptr, false,
     "unknown option"},
    {"AllAndNumbers", {"--all", "1234"}, Action::Refuse, {}, false, kMaxLastDays, false, nullptr, false,
     "exclude each other"},
};

class FetchCommandLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(FetchCommandLineTest, Reads) {
  const LineCase& c = GetParam();
  const FetchCommandLine line = ParseFetchCommandLine(c.args, "9.8.7");
  // The ASSERT stops the case on a wrong action, so the switch below only checks the fields of the
  // action that was expected.
  ASSERT_EQ(line.action, c.action) << line.text;
  EXPECT_NE(line.text.find(c.text), std::string::npos) << line.text;
  switch (c.action) {
    case Action::Run:
      EXPECT_EQ(line.exitCode, kFetchOk);
      EXPECT_EQ(line.numbers, c.numbers);
      EXPECT_EQ(line.all, c.all);
      EXPECT_EQ(line.lastDays, c.lastDays);
      EXPECT_EQ(line.events, c.events);
      // value_or turns an absent folder into "(none)", which is what a nullptr expectation is also
      // mapped to, so "no folder" compares equal on both sides.
      EXPECT_EQ(line.folder.value_or("(none)"), c.folder ? c.folder : "(none)");
      EXPECT_EQ(line.quiet, c.quiet);
      break;
    case Action::Help:
    case Action::Version:
      EXPECT_EQ(line.exitCode, kFetchOk);
      break;
    case Action::Refuse:
      EXPECT_EQ(line.exitCode, kFetchUsage);
      // rfind with position 0 only matches at the start, so this is a starts-with test.
      EXPECT_EQ(line.text.rfind("tarn-fetch: ", 0), 0u) << line.text;
      EXPECT_NE(line.text.find("Try 'tarn-fetch --help'."), std::string::npos);
      break;
  }
}

// Each instance is named after its case, so these names must stay unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, FetchCommandLineTest, ::testing::ValuesIn(kLines),
                         [](const auto& info) { return std::string(info.param.name); });

// The help names every exit status, as the man page does.
TEST(FetchUsageTest, NamesEveryExitStatus) {
  const std::string help = FetchUsage();
  // "4 the\nfolder" crosses a line break, so it only matches the help text as wrapped.
  for (const char* status : {"0 everything fetched", "1 some day", "2 a usage error", "3 a controller",
                             "4 the\nfolder cannot be written"})
    EXPECT_NE(help.find(status), std::string::npos) << status;
}

TEST(FetchReportTest, OneLineOfEachPartOfTheDetails) {
  const struct {
    const char* details;
    const char* line;
  } cases[] = {
      {"/srv/log/1234_20261201.log\r\n  ok \r\n", "/srv/log/1234_20261201.log  ok"},
      {"Tarn Contro2 n.1234\r\n12-16-2026  03:10:00\r\n\r\n", "Tarn Contro2 n.1234  12-16-2026  03:10:00"},
      {"/l/1234_20261215.log\r\n  \u00E9chec communication\r\n  fichier existant conserv\u00E9 (300 lignes)\r\n",
       "/l/1234_20261215.log  \u00E9chec communication  fichier existant conserv\u00E9 (300 lignes)"},
      {"/l/1234_20261216.evn\n  ok \n", "/l/1234_20261216.evn  ok"},  // LF alone
      {"annul\u00E9 !\r\n", "annul\u00E9 !"},
      {"", ""},
  };
  // The expected lines show the folding. CRLF and lone LF both split lines, each piece loses its
  // outer spaces, empty pieces are dropped and the rest are joined by two spaces, so "  ok \r\n"
  // becomes "  ok" after the path.
  for (const auto& c : cases) EXPECT_EQ(OneLine(c.details), c.line) << c.details;
}

TEST(FetchReportTest, ProgressBarShowsTheDayAndItsPages) {
  // The bar is 20 cells wide unless a width is given. For 45 %, 45 × 20 / 100 = 9 hashes and 11
  // dashes, and the percent is right-aligned in three characters. With width 4, 150 % is clamped
  // to 100 and fills all 4 cells.
  EXPECT_EQ(ProgressBar(3, 12, 45), "jour 3/12 [#########-----------]  45 %");
  EXPECT_EQ(ProgressBar(1, 1, 0), "jour 1/1 [--------------------]   0 %");
  EXPECT_EQ(ProgressBar(40, 40, 100), "jour 40/40 [####################] 100 %");
  EXPECT_EQ(ProgressBar(2, 2, 150, 4), "jour 2/2 [####] 100 %");  // clamped
}

TEST(FetchExitStatusTest, TheWorseOfTwoWins) {
  // These pairs fix the ranking: folder beats unreachable, unreachable beats partial, partial
  // beats ok, whichever argument comes first.
  EXPECT_EQ(WorseStatus(kFetchOk, kFetchPartial), kFetchPartial);
  EXPECT_EQ(WorseStatus(kFetchFolder, kFetchUnreachable), kFetchFolder);
  EXPECT_EQ(WorseStatus(kFetchUnreachable, kFetchPartial), kFetchUnreachable);
}

}  // namespace
}  // namespace tarn
