#pragma once
// The system's shared variables: request flags and their parameters, the poll
// machine's state, the frame receiver's buffer, the decoded reply records and the
// few values the windows hand each other. One `Shared` object is created in
// main.cpp and passed to every window by reference; a test makes its own.
// Qt-free: the link library and its tests use it without a display.

#include <array>
#include <cstdint>
#include <string>

#include "common/HistoryFile.h"  // kDayTableEntries

namespace tarn {

// Request kinds, in the poll machine's serving order.
enum class Request : std::uint8_t {
  Display, Key, Level, Event, LogPage, DayTable, Info, Measure,
  Command, Address, Erase, FlashRead,
};
inline constexpr std::size_t kRequestCount = 12;

// Outcome of the last serving of a request kind, kept beside its flag so that no
// asker reports a failed request as done.
enum class Outcome : std::uint8_t { None, Ok, Failed, Cancelled };

// How the link reaches the board; set by the connection code.
enum class LinkMode : std::uint8_t { None = 0, Modem = 1, Direct = 2 };
// Where received characters go on a modem line: the modem's text answers
// during the AT dialogue, then the frames of the board.
enum class ModemPhase : std::uint8_t { None = 0, Text = 2, Frames = 9 };

inline constexpr std::uint8_t kPending = 255;   // request flag raised
inline constexpr std::uint8_t kIdle = 0;        // request flag served
inline constexpr std::uint8_t kStateIdle = 99;  // CommState of a stopped link

// Guard byte sent before the area code of every flash-erase request.
inline constexpr std::uint8_t kEraseGuard = 0xA5;
// SuperUserLevel of the factory: enables the data flash and the number write.
inline constexpr std::uint8_t kFactoryLevel = 99;

// Reply of the measured-values request. Temperatures in whole °C (above 990: a
// probe status code), Flow in tenths of m3/h, Consumption in tenths of m3.
struct MeasuredValues {
  std::int16_t TempS1 = 0, TempSP = 0, TempS3 = 0, TempS4 = 0, TempS5 = 0;
  std::uint8_t MeasureExtra = 0;
  std::uint8_t Outputs = 0;  // bit k = output k
  std::int16_t Consumption = 0;
  std::int16_t Flow = 0;
};

// Reply of the identification request.
struct ControllerInfo {
  std::uint8_t InstallationFamily = 0;  // 1, 2, 4 or 8; 0 until the first reply
  std::uint8_t ProbeMask = 0;           // bit 2 flow meter, bits 3..7 probes S1..S5
  std::uint8_t InfoByte5 = 0;
  std::int32_t ControllerNumber = 0;   // the shared ControllerNumber; 0 until a reply
};

// The installation family with a solar pump: its panel blinks the solar-pump
// lamp and its first relance item switches the solar pump.
inline constexpr std::uint8_t kSolarPumpFamily = 8;

// One stored event of the controller.
struct EventRecord {
  std::int16_t S1 = 0, SP = 0, S3 = 0, S4 = 0, S5 = 0;
  std::int16_t Consumption = 0;  // tenths of m3
  std::uint8_t Phase = 0;
  std::uint8_t Day = 0, Month = 0, Year = 0, Hour = 0, Minute = 0;
  std::uint8_t Fault1 = 0, Fault2 = 0, Fault3 = 0;
  std::uint8_t Code = 0;
  std::uint8_t Spare = 0;
};

// One two-minute history sample.
struct LogSample {
  std::int16_t S1 = 0, SP = 0, S3 = 0, S4 = 0, S5 = 0;
  std::int16_t Flow = 0;         // tenths of m3/h
  std::int16_t Consumption = 0;  // tenths of m3, generation 2 only
  std::uint8_t Extra1 = 0, Extra2 = 0;
  std::uint8_t Day = 0;
};

// One entry of the 40-day history table; Day 99 marks an empty entry and the
// day's first sample is Slot * 720.
struct DayEntry {
  std::int16_t Slot = 0;
  std::uint8_t Day = 0, Month = 0, Year = 0;  // Year minus 2000
  std::uint8_t Spare = 0;
};

// The day table as the windows keep it: entries 0..40, one more than the
// board's 40. Entries 0..39 are read from the board and sorted; entry 40 is
// never filled nor read, and is kept so that the table holds what it always
// held (an entry past the last read one stays empty).
using DayTableArray = std::array<DayEntry, kDayTableEntries + 1>;

// The board's front panel as the display reply carries it: two lines of 16
// Windows-1252 characters, the lamp byte and the cycle state.
struct DisplayState {
  std::array<std::uint8_t, 16> Line1{};
  std::array<std::uint8_t, 16> Line2{};
  std::uint8_t PanelLeds = 0;
  std::uint8_t CycleState = 0;
};

// The latest live sample handed from the synoptic window to the live curves.
struct LiveSample {
  double S1 = 0, SP = 0, S3 = 0, S4 = 0, S5 = 0, Flow = 0, Consumption = 0;
};

struct Shared {
  // --- request flags: 255 pending, 0 served -------------------------------
  std::uint8_t DisplayRequest = 0;
  std::uint8_t KeyRequest = 0;
  std::uint8_t LevelRequest = 0;
  std::uint8_t EventRequest = 0;
  std::uint8_t LogPageRequest = 0;
  std::uint8_t DayTableRequest = 0;
  std::uint8_t InfoRequest = 0;
  std::uint8_t MeasureRequest = 0;
  std::uint8_t CommandRequest = 0;
  std::uint8_t AddressRequest = 0;
  std::uint8_t EraseRequest = 0;
  std::uint8_t FlashReadRequest = 0;
  std::array<Outcome, kRequestCount> RequestOutcome{};

  std::uint8_t& flag(Request r) {
    switch (r) {
      case Request::Display: return DisplayRequest;
      case Request::Key: return KeyRequest;
      case Request::Level: return LevelRequest;
      case Request::Event: return EventRequest;
      case Request::LogPage: return LogPageRequest;
      case Request::DayTable: return DayTableRequest;
      case Request::Info: return InfoRequest;
      case Request::Measure: return MeasureRequest;
      case Request::Command: return CommandRequest;
      case Request::Address: return AddressRequest;
      case Request::Erase: return EraseRequest;
      case Request::FlashRead: break;
    }
    return FlashReadRequest;
  }
  Outcome& outcome(Request r) { return RequestOutcome[static_cast<std::size_t>(r)]; }

  // --- request parameters, written before the flag is raised ---------------
  std::uint8_t KeyIndex = 0;         // 0 menu, 1 sous-menu, 2 Oui +, 3 Non -
  std::uint8_t AuthLevel = 0;        // 1, 2 or 3
  std::int16_t EventIndex = 0;       // 0..999
  std::int16_t LogSampleIndex = 0;   // first sample of a 10-sample page
  std::int16_t DayTableIndex = 0;    // 0..39
  std::string CommandCode;           // "01" thermal shock, "02" day boost
  std::int16_t NewAddress = 0;       // number to write into the controller
  std::uint8_t EraseCode = 0;        // 42 events, 53 history, 31 statistics
  std::int32_t FlashAddress = 0;
  std::uint8_t FlashCount = 0;       // at most 197

  // --- poll machine -------------------------------------------------------
  std::uint8_t CommState = 0;    // 0/1 handshake, even send, odd wait, 99 idle
  std::uint8_t CommTicks = 0;
  std::uint8_t CommRetries = 0;
  std::uint8_t CommError = 0;    // 255 after a request failed all its tries
  bool TxLedFlag = false;
  std::uint8_t Connected = 0;
  bool LinkFailed = false;       // the port was lost or a write failed; cleared by a new start

  // --- line and modem -----------------------------------------------------
  tarn::LinkMode LinkMode = tarn::LinkMode::None;  // None until the first connection
  std::uint8_t ComPortNumber = 0;
  std::string PhoneNumber;
  tarn::ModemPhase ModemPhase = tarn::ModemPhase::None;
  std::string ModemLog;
  bool ModemOK = false, ModemError = false, ModemConnect = false;

  // --- frame receiver -----------------------------------------------------
  std::array<std::uint8_t, 201> RxBuf{};
  std::uint8_t RxState = 0;       // 0 collecting, 1 after CR, 2 waiting for ';'
  std::uint8_t RxCount = 0;
  std::uint8_t RxHighNibble = 0;
  bool FrameReady = false;
  // What the reply check needs to know of the last completed frame: its number of
  // stored bytes, and whether every hex digit between ';' and CR made a stored byte
  // (false for a frame longer than RxBuf or with a dangling digit). RxDigits counts
  // the digits of the frame being collected (saturating).
  std::uint16_t RxDigits = 0;
  std::uint8_t RxFrameLength = 0;
  bool RxFrameWhole = false;

  // --- controller ---------------------------------------------------------
  std::int16_t UseLRC = 0;
  std::int16_t ControllerAddress = 0;
  std::int16_t ControllerVersion = 0;  // generation 1 or 2

  // --- decoded replies ----------------------------------------------------
  MeasuredValues Measured;
  ControllerInfo Info;
  EventRecord Event;
  std::array<LogSample, 12> LogSamples{};
  DayEntry DayTableReply;
  std::array<std::uint8_t, 201> FlashBuffer{};
  DisplayState Display;

  // --- between windows ----------------------------------------------------
  std::uint8_t SuperUserLevel = 0;
  std::string PasswordText;
  bool DialogResult = false;
  std::string SynopticPicture;
  std::uint8_t SynopticNumber = 0;
  std::string EventFileName;
  LiveSample LiveValues;
  bool LiveValuesNew = false;

  // --- history download: the day table and the day being downloaded ------
  // Entries 0..39 are read from the board (entry 40 is never used); Day 99
  // marks an empty entry.
  DayTableArray DayTable{};
  std::string LogHeaderText;       // "dd/mm/yyyy" of the day being downloaded
  std::int16_t LogDay = 0;         // its day of month
  std::int32_t LogStartSample = 0; // first sample of the one-day loader
};

}  // namespace tarn
