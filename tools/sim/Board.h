#pragma once
// One simulated Tarn Control board: its protocol side (requests in, replies
// out, with switchable faults) over a deterministic model of its values.

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "BoardCodec.h"
#include "Line.h"

namespace tarn::sim {

struct Date {
  int year = 2026, month = 12, day = 14;
};

// Day number of a date (days since 1970-01-01) and back.
std::int64_t DaysFromDate(const Date& d);
Date DateFromDays(std::int64_t days);

struct BoardConfig {
  std::int16_t number = 11111;      // the board's number, also its address
  bool strictAddress = false;       // answer only its own number and 9999
  int generation = 2;               // 1 or 2
  std::uint8_t family = 1;          // installation family 1, 2, 4 or 8
  std::uint8_t probeMask = 0xFC;    // bit 2 flow meter, bits 3..7 probes S1..S5
  Date historyEnd;                  // date of the newest history day (entry 0)
  bool freeze = false;              // values keep their start values

  // Fault switches.
  bool silent = false;              // never answers
  int badLrcEvery = 0;              // every Nth reply carries a wrong check byte
  int wrongFunctionEvery = 0;       // every Nth reply carries a wrong function byte
  bool garbage = false;             // noise before and after every reply
  int lateMs = 0;                   // every reply is sent this much later
  std::optional<Date> failDay;      // the history pages of this day after its first go unanswered
};

// Live values of the board at one moment.
struct LiveValues {
  std::array<std::int16_t, 5> temps{};  // S1, SP, S3, S4, S5 in whole degrees; 999 = no probe
  std::int16_t flow = 0;                // tenths of m3/h
  std::int16_t consumption = 0;         // tenths of m3
  std::uint8_t outputs = 0;             // bit k = output k; also the panel lamps
  std::uint8_t cycleState = 0;          // 0 waiting .. 4 thermal shock
};

// Temperature shown for a probe the board does not have.
inline constexpr std::int16_t kNoProbe = 999;
// The board's own history store: days kept and samples a day. Written here
// apart from the program's format (common/HistoryFile.h) on purpose: the
// simulator models the board, so a change to the program's side of the format
// shows as a disagreement in the tests instead of moving both sides at once.
inline constexpr int kHistoryDays = 40;
inline constexpr int kSamplesPerDay = 720;
inline constexpr int kEventSlots = 1000;
inline constexpr int kStoredEvents = 48;
// Flash areas that the erase codes clear.
inline constexpr std::uint8_t kEraseEvents = 42, kEraseHistory = 53, kEraseStatistics = 31;
inline constexpr std::uint32_t kStatisticsArea = 0x20000, kEventArea = 0x30000, kHistoryArea = 0x40000,
                               kAreaSize = 0x10000;
// Largest flash read that fits one reply frame of the panel's receiver.
inline constexpr int kMaxFlashRead = 196;

class Board : public Line {
 public:
  Board(BoardConfig config, Clock clock);

  void receive(std::string_view bytes) override;
  std::string takeOutput() override;
  std::optional<std::int64_t> nextDueMs() const override;

  // The answer to one request (check byte right, no fault applied), or nothing
  // when the board does not answer it. Changes the board as the request says.
  std::optional<std::string> answer(const RequestFrame& request);

  // The model, for the tests and the display.
  LiveValues live() const;
  std::array<std::string, 2> displayLines() const;  // 16 characters each, Windows-1252
  Bytes displayData() const;
  Bytes measureData() const;
  Bytes infoData() const;
  Bytes eventData(int index) const;
  Bytes dayTableData(int index) const;
  Bytes logPageData(int firstSample) const;
  bool failingPage(int firstSample) const;  // a page of the fault switch failDay
  Bytes flashData(std::uint32_t address, int count) const;
  std::uint8_t flashByte(std::uint32_t address) const;

  std::int16_t number() const { return config_.number; }
  bool thermalShock() const { return shock_; }
  bool dayBoost() const { return boost_; }
  std::uint8_t lastKeyMask() const { return lastKey_; }
  std::uint8_t authLevel() const { return level_; }
  int repliesSent() const { return replies_; }

 private:
  std::optional<Bytes> obey(const RequestFrame& request);  // reply data, or nothing
  std::int64_t seconds() const;  // seconds since the board started
  Bytes sample(int n) const;     // one history sample, in the layout of the generation
  std::string noise();

  BoardConfig config_;
  Clock clock_;
  std::int64_t start_ = 0;
  RequestReader reader_;
  std::deque<std::pair<std::int64_t, std::string>> pending_;  // due time, characters
  int replies_ = 0;
  std::uint32_t noiseState_ = 0x2545F491;
  bool shock_ = false, boost_ = false;
  bool eventsErased_ = false, historyErased_ = false, statisticsErased_ = false;
  std::uint8_t lastKey_ = 0, level_ = 0;
};

}  // namespace tarn::sim
