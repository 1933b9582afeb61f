/*
 * Stands between the line and the board. Before a dial it echoes and answers AT command lines as
 * text; during a dial it waits out the dial delay. Once takeOutput has announced CONNECT, every
 * received chunk goes to the board and the board's output follows the modem's. The failure modes
 * replace the dial's answer with ERROR, BUSY or a flood.
 */
#include "Modem.h"

#include <algorithm>
#include <cctype>

namespace tarn::sim {

Modem::Modem(Line& board, ModemConfig config, Clock clock)
    : board_(board), config_(config), clock_(std::move(clock)) {}

void Modem::say(const std::string& text) { out_ += "\r\n" + text + "\r\n"; }

void Modem::receive(std::string_view bytes) {
  if (config_.failure == ModemFailure::Silent) return;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (online_) {
      // online_ changes only in takeOutput, so a chunk goes to the board whole or not at all.
      board_.receive(bytes.substr(i));
      return;
    }
    const char c = bytes[i];
    if (echo_) out_ += c;
    if (dialAnswerAt_) continue;  // dialling: the modem takes no command
    if (c == '\r') {
      std::string line;
      line.swap(line_);
      if (!line.empty()) command(line);
    } else if (c != '\n' && line_.size() < 80) {
      line_ += c;
    }
  }
}

void Modem::command(const std::string& line) {
  std::string upper = line;
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  if (upper.rfind("AT", 0) != 0) return;  // not a command: a modem ignores it
  const std::string rest = upper.substr(2);
  // ATZ, ATH, ATH0 and ATX0 to ATX4 are accepted without effect; a bare ATD falls through to
  // ERROR.
  if (rest.empty() || rest == "Z" || rest == "H" || rest == "H0" ||
      (rest.size() == 2 && rest[0] == 'X' && rest[1] >= '0' && rest[1] <= '4')) {
    say("OK");
  } else if (rest == "E0" || rest == "E1") {
    echo_ = rest == "E1";
    say("OK");
  } else if (rest[0] == 'D' && rest.size() > 1) {
    if (config_.failure == ModemFailure::Error) say("ERROR");
    else if (config_.failure == ModemFailure::Flood) floodNextAt_ = clock_();
    else dialAnswerAt_ = clock_() + config_.dialDelayMs;
  } else {
    say("ERROR");
  }
}

std::string Modem::takeOutput() {
  if (dialAnswerAt_ && clock_() >= *dialAnswerAt_) {
    dialAnswerAt_.reset();
    if (config_.failure == ModemFailure::Busy) {
      say("BUSY");
    } else {
      say("CONNECT 19200");
      online_ = true;
    }
  }
  if (floodNextAt_ && clock_() >= *floodNextAt_) {
    const std::size_t end = std::string_view(kFloodEnd).size();
    // Example: 1048576 minus 5 leaves 1048571 characters, sent as 299 pieces of 3500 and one of
    // 2071 before "<fin>".
    const std::size_t n = std::min(kFloodPieceBytes, kFloodBytes - end - flooded_);
    for (std::size_t i = 0; i < n; ++i) out_ += static_cast<char>('a' + (flooded_ + i) % 26);
    flooded_ += n;
    if (flooded_ + end == kFloodBytes) {
      out_ += kFloodEnd;
      floodNextAt_.reset();
    } else {
      *floodNextAt_ += kFloodPieceMs;
    }
  }
  std::string out;
  out.swap(out_);
  if (online_) out += board_.takeOutput();
  return out;
}

std::optional<std::int64_t> Modem::nextDueMs() const {
  if (!out_.empty()) return clock_();
  if (dialAnswerAt_) return dialAnswerAt_;
  if (floodNextAt_) return floodNextAt_;
  if (online_) return board_.nextDueMs();
  return std::nullopt;
}

}  // namespace tarn::sim
