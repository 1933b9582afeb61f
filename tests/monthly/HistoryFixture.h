#pragma once
// Daily history files (.log) for the tests of the monthly windows, written as
// the history download writes them: a header line, then one line per
// two-minute sample, numbers in the Str form (a blank before a number that is
// not negative), fields joined by one blank, CR LF after every line.

#include <array>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "support/Unprivileged.h"

namespace tarn::monthlytest {

inline constexpr int kSamplesPerDay = 720;

struct Sample {
  std::array<int, 5> probes{};  // S1, SP, S3, S4, S5 in whole degrees
  int flow = 0;                 // tenths of m3/h
  int consumption = 0;          // tenths of m3; written for generation 2 only
  int spare1 = 0;
  int spare2 = 0;
};

// "1234    07/03/2011"
std::string HeaderLine(int address, int year, int month, int day);
// " 52  61 -3  48  199  12  345  0  0  7" (generation 2: ten fields, generation 1: nine)
std::string SampleLine(const Sample& sample, int day, int generation = 2);
// The line of a sample the board marks with another day: 0 in every field but the day.
std::string PlaceholderLine(int otherDay, int generation = 2);
// `count` sample lines of day `day`, sample k from sampleOf(k).
std::vector<std::string> DayLines(int day, const std::function<Sample(int k)>& sampleOf,
                                  int count = kSamplesPerDay, int generation = 2);
// Writes the header and the lines as given into folder/<address>_<yyyymmdd>.log; the path.
std::filesystem::path WriteDayFile(const std::filesystem::path& folder, int address, int year, int month, int day,
                                   const std::vector<std::string>& sampleLines);
// Every day of the month but `missingDays`, 720 samples each from sampleOf(day, k).
void WriteMonth(const std::filesystem::path& folder, int address, int year, int month,
                const std::function<Sample(int day, int k)>& sampleOf, const std::set<int>& missingDays = {});
// The month the report tests run on: February 2012 of controller 1234, S1 at
// 65 on day 3 (above a high threshold of 60) and 50 otherwise, day 10 missing.
void WriteFebruary2012(const std::filesystem::path& folder);

// A folder of its own under the system's temporary folder, removed with everything in it.
class TempFolder : public testing::TempDir {
 public:
  TempFolder() : TempDir("tarn-monthly") {}

 protected:
  explicit TempFolder(const std::filesystem::path& base) : TempDir("tarn-monthly", base) { openToOthers(); }
};

// The same in a folder the user nobody can enter (and list), for the cases
// that read as that user.
class OtherUsersFolder : public TempFolder {
 public:
  OtherUsersFolder() : TempFolder(testing::OtherUsersTempBase()) {}
};

}  // namespace tarn::monthlytest
