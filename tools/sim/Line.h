#pragma once
// What sits at the far end of the line: takes the characters the panel writes
// and hands back the characters that are due to be sent to the panel. Time comes
// from an injected clock, so tests drive it without waiting.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tarn::sim {

// Milliseconds on a monotonic clock.
using Clock = std::function<std::int64_t()>;

class Line {
 public:
  virtual ~Line() = default;
  // Characters written by the panel, in order.
  virtual void receive(std::string_view bytes) = 0;
  // Characters due to be sent by now (empty when none).
  virtual std::string takeOutput() = 0;
  // When the next characters fall due, if any are waiting.
  virtual std::optional<std::int64_t> nextDueMs() const = 0;
};

}  // namespace tarn::sim
