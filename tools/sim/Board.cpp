/*
 * Simulates a controller board behind a serial link. receive feeds each byte to a frame reader.
 * obey turns each checked request into reply data, and the reply is encoded and queued with a due
 * time for takeOutput to release. Live values are integer triangle waves over the seconds since
 * construction, or zero seconds when frozen. History values are waves over day and minute, counted
 * back from historyEnd on a ring whose newest slot is 13. Erase requests make areas read as 0xFF.
 * BoardConfig switches inject silence, wrong function codes, bad checks, garbage and lateness.
 */
#include "Board.h"

#include <cstdio>
#include <cstdlib>

#include "link/Shared.h"

namespace tarn::sim {
namespace {

constexpr std::uint8_t kAck = 6;
// With strictAddress set, a request is obeyed only for the board's own number or this address.
constexpr std::uint16_t kAnyBoard = 9999;  // address of the set-number request
// Ring position of the newest history day in the board's history memory.
constexpr int kNewestSlot = 13;

// Integer triangle wave of the given period, between -amplitude and +amplitude,
// rising during the first half of its period.
int Wave(std::int64_t t, int period, int amplitude) {
  // C++ % keeps the sign of the dividend, so the value is folded into [0, period). For example, t
  // = -1 with period 300 gives -1, then 299.
  const std::int64_t phase = ((t % period) + period) % period;
  // The wave climbs from -amplitude at phase 0 to +amplitude at half period, then falls back. With
  // period 300 and amplitude 4: phase 0 gives -4, phase 75 gives 0, phase 150 gives +4.
  return static_cast<int>(-amplitude + (4 * amplitude * (phase < period / 2 ? phase : period - phase)) / period);
}

// This is true exactly while Wave with the same t and period is rising.
bool Rising(std::int64_t t, int period) { return ((t % period) + period) % period < period / 2; }

// The low byte goes first, so -2 becomes FE FF.
void PutWord(Bytes& b, std::int16_t v) {
  const auto u = static_cast<std::uint16_t>(v);
  b.push_back(static_cast<std::uint8_t>(u & 0xFF));
  b.push_back(static_cast<std::uint8_t>(u >> 8));
}

// Request arguments are read high byte first. Callers check that there are two bytes before
// calling.
std::uint16_t BigEndian16(const Bytes& d, std::size_t at) {
  return static_cast<std::uint16_t>(d[at] << 8 | d[at + 1]);
}

// Present probes keep their value; the others read as "no probe".
std::array<std::int16_t, 5> Masked(std::array<int, 5> temps, std::uint8_t mask) {
  std::array<std::int16_t, 5> out{};
  // Bits 3..7 of the mask select probes 0..4, so a mask of 0x18 keeps probes 0 and 1. Bit 2 (0x04)
  // gates the flow instead.
  for (int i = 0; i < 5; ++i) out[i] = (mask >> (3 + i) & 1) ? static_cast<std::int16_t>(temps[i]) : kNoProbe;
  return out;
}

struct HistoryValues {
  std::array<std::int16_t, 5> temps{};
  std::int16_t flow = 0, consumption = 0;
  std::uint8_t outputs = 0, cycle = 0;
};

// Values recorded at minute `minute` of the day with day number `day`.
HistoryValues HistoryAt(std::int64_t day, int minute, std::uint8_t mask) {
  HistoryValues v;
  // t counts minutes from day 0. The per-day offsets shift the phases, so consecutive days do not
  // repeat.
  const std::int64_t t = day * 1440 + minute;
  v.temps = Masked({58 + Wave(t + day * 37, 480, 6), 54 + Wave(t + day * 11 + 60, 360, 5),
                    47 + Wave(t + 120, 720, 3), 11 + Wave(t + day * 50, 1440, 2), 30 + Wave(t + 200, 600, 8)},
                   mask);
  v.flow = (mask & 0x04) ? static_cast<std::int16_t>(100 + Wave(t, 180, 60)) : 0;
  // Consumption rises through the day by minute / 16 (0..89) over a per-day base of (day % 1000) *
  // 10, so it stays within 0..10079.
  v.consumption = static_cast<std::int16_t>((day % 1000) * 10 + minute / 16);
  // Heating follows the rising half of probe SP's wave, with the same offset and period.
  const bool heating = Rising(t + day * 11 + 60, 360);
  v.cycle = heating ? 2 : 3;
  v.outputs = static_cast<std::uint8_t>((heating ? 0x02 : 0) | (v.flow > 100 ? 0x04 : 0));
  return v;
}

}  // namespace

// Example: 1970-01-01 gives y = 1969, mp = 10, doy = 306, doe = 135080, and 584388 + 135080 -
// 719468 = 0. 1970-03-01 gives 59.
std::int64_t DaysFromDate(const Date& d) {
  // Civil date to days since 1970-01-01 (proleptic Gregorian calendar).
  const int y = d.year - (d.month <= 2 ? 1 : 0);
  // For negative years, the division rounds toward minus infinity.
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  // Months are counted from March (March = 0, February = 11), so a leap day is the last day of the
  // shifted year.
  const int mp = (d.month + 9) % 12;
  const int doy = (153 * mp + 2) / 5 + d.day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return static_cast<std::int64_t>(era) * 146097 + doe - 719468;
}

// This is the inverse of DaysFromDate: 59 gives 1970-03-01 and 0 gives 1970-01-01.
Date DateFromDays(std::int64_t days) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int doe = static_cast<int>(days - era * 146097);
  // yoe is the year within the 400-year era, 0..399.
  const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int mp = (5 * doy + 2) / 153;
  Date d;
  d.day = doy - (153 * mp + 2) / 5 + 1;
  d.month = mp < 10 ? mp + 3 : mp - 9;
  // January and February belong to the next civil year, because the shifted year starts in March.
  d.year = static_cast<int>(yoe + era * 400) + (d.month <= 2 ? 1 : 0);
  return d;
}

Board::Board(BoardConfig config, Clock clock) : config_(config), clock_(std::move(clock)) {
  start_ = clock_();
}

// clock_ counts milliseconds. With freeze set, every clock-driven value stays at its t = 0 value.
std::int64_t Board::seconds() const { return config_.freeze ? 0 : (clock_() - start_) / 1000; }

LiveValues Board::live() const {
  const std::int64_t t = seconds();
  LiveValues v;
  v.temps = Masked({60 + Wave(t, 300, 4), 55 + Wave(t + 70, 420, 3), 48 + Wave(t + 150, 600, 2),
                    12 + Wave(t, 900, 1), 35 + Wave(t + 40, 360, 5)},
                   config_.probeMask);
  v.flow = (config_.probeMask & 0x04) ? static_cast<std::int16_t>(120 + Wave(t, 240, 30)) : 0;
  // Consumption starts at 12000, rises by one every 30 s, and wraps below 30000.
  v.consumption = static_cast<std::int16_t>((12000 + t / 30) % 30000);
  // Shock wins over boost, and boost over the wave. States 4 and 1 both count as heating below.
  if (shock_) v.cycleState = 4;
  else if (boost_) v.cycleState = 1;
  else v.cycleState = Rising(t + 70, 420) ? 2 : 3;
  const bool heating = v.cycleState != 3;
  v.outputs = static_cast<std::uint8_t>((heating ? 0x02 : 0) | (v.flow > 100 ? 0x04 : 0) | (shock_ ? 0x40 : 0));
  return v;
}

std::array<std::string, 2> Board::displayLines() const {
  const LiveValues v = live();
  static constexpr const char* kNames[5] = {"S1", "SP", "S3", "S4", "S5"};
  auto probe = [&](int i) {
    char text[16];
    if (v.temps[i] == kNoProbe) std::snprintf(text, sizeof text, "%s --  ", kNames[i]);
    else std::snprintf(text, sizeof text, "%s %2d\xDF" "C", kNames[i], static_cast<int>(v.temps[i]));
    return std::string(text);
  };
  // The second line turns through the probes every 4 s, as the board's own display does.
  const int page = static_cast<int>(seconds() / 4 % 3);
  std::string line2;
  if (page == 0) line2 = probe(0) + " " + probe(1);
  else if (page == 1) line2 = probe(2) + " " + probe(3);
  else {
    char flow[16];
    // Flow is in tenths, so 125 prints as "Q 12.5".
    std::snprintf(flow, sizeof flow, "Q%3d.%d", v.flow / 10, v.flow % 10);
    line2 = probe(4) + " " + flow;
  }
  std::array<std::string, 2> lines{"TARN CONTROL", line2};
  // Each line is padded or cut to exactly 16 characters, so the data below is always 35 bytes.
  for (auto& l : lines) l.resize(16, ' ');
  return lines;
}

Bytes Board::displayData() const {
  const auto lines = displayLines();
  const LiveValues v = live();
  Bytes d(lines[0].begin(), lines[0].end());
  d.insert(d.end(), lines[1].begin(), lines[1].end());
  d.push_back(0);  // byte 35, not used
  d.push_back(v.outputs);
  d.push_back(v.cycleState);
  return d;
}

// The reply has ten bytes of temperatures, two spares and the outputs. Generation 2 and later add
// consumption before the flow, making 17 bytes instead of 15.
Bytes Board::measureData() const {
  const LiveValues v = live();
  Bytes d;
  for (auto t : v.temps) PutWord(d, t);
  d.push_back(0);  // byte 13: spare
  d.push_back(0);  // byte 14: spare
  d.push_back(v.outputs);
  if (config_.generation >= 2) PutWord(d, v.consumption);
  PutWord(d, v.flow);
  return d;
}

Bytes Board::infoData() const {
  Bytes d{config_.family, config_.probeMask, static_cast<std::uint8_t>(config_.generation)};
  PutWord(d, config_.number);
  return d;
}

Bytes Board::eventData(int index) const {
  // A slot is always 23 bytes: ten of temperatures, two of counter, phase, three of date, two of
  // time, three flag bytes, code and spare.
  if (eventsErased_ || index < 0 || index >= kStoredEvents) return Bytes(23, 0xFF);  // empty slot
  // Four events share a day, and the highest indices fall on historyEnd. Index kStoredEvents - 5
  // is one day earlier.
  const std::int64_t day = DaysFromDate(config_.historyEnd) - (kStoredEvents - 1 - index) / 4;
  const Date date = DateFromDays(day);
  const int hour = (index * 5 + 6) % 24, minute = (index * 17) % 60;
  const HistoryValues h = HistoryAt(day, hour * 60 + minute, config_.probeMask);
  Bytes d;
  for (auto t : h.temps) PutWord(d, t);
  PutWord(d, static_cast<std::int16_t>(1000 + index * 37));
  d.push_back(static_cast<std::uint8_t>(index % 5));  // phase
  d.push_back(static_cast<std::uint8_t>(date.day));
  d.push_back(static_cast<std::uint8_t>(date.month));
  d.push_back(static_cast<std::uint8_t>(date.year % 100));
  d.push_back(static_cast<std::uint8_t>(hour));
  d.push_back(static_cast<std::uint8_t>(minute));
  d.push_back(static_cast<std::uint8_t>(index % 6 == 0 ? 1 << (index % 8) : 0));
  d.push_back(static_cast<std::uint8_t>(index % 10 == 3 ? 0x04 : 0));
  d.push_back(static_cast<std::uint8_t>(index % 15 == 7 ? 0x80 : 0));
  d.push_back(static_cast<std::uint8_t>(1 + index * 7 % 20));  // event code
  d.push_back(0);                                               // spare
  return d;
}

Bytes Board::dayTableData(int index) const {
  Bytes d;
  // The slot word is written even for refused indices. Index 0 maps to slot 13 and index 13 to
  // slot 0; the next index wraps to the last slot.
  const int slot = (kNewestSlot - index % kHistoryDays + kHistoryDays) % kHistoryDays;
  PutWord(d, static_cast<std::int16_t>(slot));
  if (historyErased_ || index < 0 || index >= kHistoryDays) {
    // Day 99 with month and year 0 marks an empty table entry.
    for (std::uint8_t b : {99, 0, 0}) d.push_back(b);
    return d;
  }
  const Date date = DateFromDays(DaysFromDate(config_.historyEnd) - index);
  d.push_back(static_cast<std::uint8_t>(date.day));
  d.push_back(static_cast<std::uint8_t>(date.month));
  d.push_back(static_cast<std::uint8_t>(date.year - 2000));
  return d;
}

// first is a sample number. Its day slot is mapped onto a ring entry as sample does. Pages of
// failDay are refused unless they start within the day's first ten samples, so the 'L' request
// there gets no reply.
bool Board::failingPage(int first) const {
  if (!config_.failDay || first < 0) return false;
  const int slot = first / kSamplesPerDay;
  const int entry = (kNewestSlot - slot % kHistoryDays + kHistoryDays) % kHistoryDays;
  const bool ofThatDay = DaysFromDate(config_.historyEnd) - entry == DaysFromDate(*config_.failDay);
  return ofThatDay && first % kSamplesPerDay >= 10;  // its first page still answers
}

Bytes Board::sample(int n) const {
  const int size = config_.generation >= 2 ? 18 : 16;
  // Samples past the end, or after an erase, read as 0xFF filler of the same length.
  if (historyErased_ || n < 0 || n >= kHistoryDays * kSamplesPerDay) return Bytes(size, 0xFF);
  const int slot = n / kSamplesPerDay, k = n % kSamplesPerDay;
  const int entry = (kNewestSlot - slot + kHistoryDays) % kHistoryDays;
  const std::int64_t day = DaysFromDate(config_.historyEnd) - entry;
  // Sample k of a day is taken at minute 2k.
  const HistoryValues h = HistoryAt(day, 2 * k, config_.probeMask);
  Bytes d;
  for (auto t : h.temps) PutWord(d, t);
  PutWord(d, h.flow);
  if (config_.generation >= 2) PutWord(d, h.consumption);
  d.push_back(h.outputs);
  d.push_back(h.cycle);
  d.push_back(static_cast<std::uint8_t>(DateFromDays(day).day));
  d.push_back(0);
  return d;
}

// A page is ten consecutive samples. A page that runs past the last sample is partly filler.
Bytes Board::logPageData(int firstSample) const {
  Bytes d;
  for (int i = 0; i < 10; ++i) {
    const Bytes s = sample(firstSample + i);
    d.insert(d.end(), s.begin(), s.end());
  }
  return d;
}

std::uint8_t Board::flashByte(std::uint32_t a) const {
  // An area covers [area, area + kAreaSize).
  auto in = [a](std::uint32_t area) { return a >= area && a < area + kAreaSize; };
  if ((statisticsErased_ && in(kStatisticsArea)) || (eventsErased_ && in(kEventArea)) ||
      (historyErased_ && in(kHistoryArea)))
    return 0xFF;
  if (a < 100) {
    // Configuration: set point 65.5 degrees, 60.0 degrees, 55, switches, then more parameters.
    static constexpr std::uint8_t kHead[8] = {0x8F, 0x02, 0x58, 0x02, 55, 0x0B, 10, 3};
    // Past the eight head bytes, the value is a * 3 % 100, so address 50 reads 50.
    return a < 8 ? kHead[a] : static_cast<std::uint8_t>(a * 3 % 100);
  }
  // Beyond 100, the bytes are fixed by the address alone, so repeated reads agree.
  return static_cast<std::uint8_t>((a * 131) ^ (a >> 8) ^ (a >> 16));
}

Bytes Board::flashData(std::uint32_t address, int count) const {
  Bytes d;
  for (int i = 0; i < count; ++i) d.push_back(flashByte(address + static_cast<std::uint32_t>(i)));
  return d;
}

std::optional<Bytes> Board::obey(const RequestFrame& r) {
  // A bad check or a foreign address gets no reply at all. Each function also needs its exact data
  // length, and any other length leaves out empty.
  if (!r.checkOk) return std::nullopt;
  if (config_.strictAddress && r.address != static_cast<std::uint16_t>(config_.number) && r.address != kAnyBoard)
    return std::nullopt;
  const Bytes& in = r.data;
  std::optional<Bytes> out;
  switch (r.function) {
    case 'C': if (in.empty()) out = Bytes{kAck}; break;
    case 'S': if (in.empty()) out = displayData(); break;
    case 'K': if (in.size() == 1) { lastKey_ = in[0]; out = Bytes{kAck}; } break;
    case 'U': if (in.size() == 1) { level_ = in[0]; out = Bytes{kAck}; } break;
    case 'E': if (in.size() == 2) out = eventData(BigEndian16(in, 0)); break;
    case 'L':
      if (in.size() == 2 && !failingPage(BigEndian16(in, 0))) out = logPageData(BigEndian16(in, 0));
      break;
    case 'T': if (in.size() == 2) out = dayTableData(BigEndian16(in, 0)); break;
    case 'I': if (in.empty()) out = infoData(); break;
    case 'V': if (in.empty()) out = measureData(); break;
    case 'B':
      // 1 toggles shock and 2 toggles boost, so a second identical request undoes the first.
      if (in.size() == 1 && (in[0] == 1 || in[0] == 2)) {
        if (in[0] == 1) shock_ = !shock_;
        else boost_ = !boost_;
        out = Bytes{kAck};
      }
      break;
    case 'X':
      if (in.size() == 2) {
        // The new number is used for the strict address check from the next request on.
        config_.number = static_cast<std::int16_t>(BigEndian16(in, 0));
        out = Bytes{kAck};
      }
      break;
    case 'c':
      // An erase is obeyed only behind the guard byte and for a known area.
      if (in.size() == 2 && in[0] == kEraseGuard) {
        // An unknown area reaches the final break before the acknowledgement, so it gets no reply.
        if (in[1] == kEraseEvents) eventsErased_ = true;
        else if (in[1] == kEraseHistory) historyErased_ = true;
        else if (in[1] == kEraseStatistics) statisticsErased_ = true;
        else break;
        out = Bytes{kAck};
      }
      break;
    case 'F':
      // The data is a four-byte address, high byte first, followed by a count in 1..kMaxFlashRead.
      if (in.size() == 5 && in[4] >= 1 && in[4] <= kMaxFlashRead) {
        const std::uint32_t address = static_cast<std::uint32_t>(in[0]) << 24 | in[1] << 16 | in[2] << 8 | in[3];
        out = flashData(address, in[4]);
      }
      break;
    default: break;
  }
  return out;
}

// Unlike receive, this replies at once, with no fault injection or delay, but it still applies the
// request's state changes.
std::optional<std::string> Board::answer(const RequestFrame& request) {
  const auto data = obey(request);
  if (!data) return std::nullopt;
  return EncodeReply(request.address, request.function, *data);
}

std::string Board::noise() {
  std::string s;
  // The state advances before every draw. The count and each byte are taken from bits 16 and up of
  // successive states, so the run length is 1..8 and any ';' is swapped for '?'.
  noiseState_ = noiseState_ * 1103515245u + 12345u;
  const int n = 1 + static_cast<int>(noiseState_ >> 16) % 8;
  for (int i = 0; i < n; ++i) {
    noiseState_ = noiseState_ * 1103515245u + 12345u;
    auto c = static_cast<char>(noiseState_ >> 16 & 0xFF);
    if (c == ';') c = '?';
    s += c;
  }
  return s;
}

void Board::receive(std::string_view bytes) {
  for (char ch : bytes) {
    auto frame = reader_.feed(static_cast<std::uint8_t>(ch));
    // A silent board still feeds the reader, so its framing stays in step, but it neither obeys
    // nor answers.
    if (!frame || config_.silent) continue;
    const RequestFrame& request = *frame;
    const auto data = obey(request);
    if (!data) continue;  // not for this board, or not obeyed
    // replies_ counts only obeyed requests. With wrongFunctionEvery = 3, the 3rd, 6th and later
    // multiples carry function + 1; badLrcEvery works the same way through the adjust argument.
    ++replies_;
    std::uint8_t function = request.function, adjust = 0;
    if (config_.wrongFunctionEvery > 0 && replies_ % config_.wrongFunctionEvery == 0) ++function;
    if (config_.badLrcEvery > 0 && replies_ % config_.badLrcEvery == 0) adjust = 1;
    std::string text;
    if (config_.garbage) text += noise();
    text += EncodeReply(request.address, function, *data, adjust);
    if (config_.garbage) text += noise();
    // Each reply is due lateMs after its request. With a clock that never goes back, the queue
    // stays in due order, which takeOutput and nextDueMs rely on.
    pending_.emplace_back(clock_() + config_.lateMs, std::move(text));
  }
}

// All due replies are joined in queue order, and the result is empty when none is due.
std::string Board::takeOutput() {
  std::string out;
  const std::int64_t now = clock_();
  while (!pending_.empty() && pending_.front().first <= now) {
    out += pending_.front().second;
    pending_.pop_front();
  }
  return out;
}

// This returns the absolute clock time of the earliest queued reply, or nothing when the queue is
// empty.
std::optional<std::int64_t> Board::nextDueMs() const {
  if (pending_.empty()) return std::nullopt;
  return pending_.front().first;
}

}  // namespace tarn::sim
