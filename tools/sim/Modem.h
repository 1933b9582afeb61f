#pragma once
// A Hayes-compatible modem in front of the board: answers AT commands in text
// lines until a dial connects, then carries the frames to and from the board.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Line.h"

namespace tarn::sim {

enum class ModemFailure {
  None,
  Error,   // the dial command is answered "ERROR"
  Silent,  // the modem answers nothing at all, not even the echo
  Busy,    // the dial command is answered "BUSY"
  Flood,   // the dial command is answered by kFloodBytes of text without a line end
};

// A flood: 1 MiB of text, no CR nor LF, about 350 KB a second (what a fast USB
// modem gives), ended by kFloodEnd; then the modem is silent.
inline constexpr std::size_t kFloodBytes = std::size_t{1} << 20;
inline constexpr std::size_t kFloodPieceBytes = 3500;  // every kFloodPieceMs
inline constexpr int kFloodPieceMs = 10;
inline constexpr const char* kFloodEnd = "<fin>";

struct ModemConfig {
  ModemFailure failure = ModemFailure::None;
  int dialDelayMs = 1000;  // from the dial command to its answer
};

class Modem : public Line {
 public:
  Modem(Line& board, ModemConfig config, Clock clock);

  void receive(std::string_view bytes) override;
  std::string takeOutput() override;
  std::optional<std::int64_t> nextDueMs() const override;

  bool connected() const { return online_; }

 private:
  void command(const std::string& line);
  void say(const std::string& text);

  Line& board_;
  ModemConfig config_;
  Clock clock_;
  bool echo_ = true;
  bool online_ = false;
  std::string line_;
  std::string out_;
  std::optional<std::int64_t> dialAnswerAt_;
  std::size_t flooded_ = 0;                // characters of the flood sent
  std::optional<std::int64_t> floodNextAt_;  // when its next piece is due
};

}  // namespace tarn::sim
