#pragma once
// A Hayes-compatible modem in front of the board: answers AT commands in text
// lines until a dial connects, then carries the frames to and from the board.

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
};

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
};

}  // namespace tarn::sim
