/*
 * Reads a borrowed argument list once, front to back. Each nextOption() call takes in the operands
 * ("all" or controller numbers) and a bare --all on the way, and stops at the next other option.
 * The caller then reads that option's name, and takeValue() may use up the argument after it.
 * problem() is meaningful only once nextOption() has returned false.
 */
#include "common/ControllerArguments.h"

#include <algorithm>
#include <charconv>

namespace tarn {

std::optional<long> WholeNumberIn(std::string_view text, long low, long high) {
  long v = 0;
  const char* end = text.data() + text.size();
  const auto [at, ec] = std::from_chars(text.data(), end, v);
  // A non-empty text counts only when every character is a digit. For example, "1000x" stops early
  // (at != end), and "+5" or " 5" fail in from_chars.
  if (ec != std::errc() || at != end || text.empty() || v < low || v > high) return std::nullopt;
  return v;
}

bool ControllerArguments::nextOption() {
  while (next_ < arguments_.size()) {
    const std::string& arg = arguments_[next_++];
    // After "--", "-5" lands here and is refused: it parses as -5, which is below 1000.
    if (optionsEnded_ || arg.empty() || arg[0] != '-' || arg == "-") {
      if (arg == "all") {
        all_ = true;
        continue;
      }
      const auto n = WholeNumberIn(arg, kLowestControllerNumber, kHighestControllerNumber);
      if (!n) {
        refusal_ = "'" + arg + "' is not a controller number (1000 to 32767).";
        return false;
      }
      const auto number = static_cast<std::int32_t>(*n);
      // Repeats keep their first place: "1001 1000 1001" gives {1001, 1000}.
      if (std::find(numbers_.begin(), numbers_.end(), number) == numbers_.end()) numbers_.push_back(number);
      continue;
    }
    if (arg == "--") {
      optionsEnded_ = true;
      continue;
    }
    option_ = arg;
    name_ = arg;
    inlineValue_.reset();
    // Only long options split at '='. "-x=3" stays whole as its name.
    if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      name_ = arg.substr(0, eq);
      inlineValue_ = arg.substr(eq + 1);
    }
    // "--all=yes" is not the flag; it goes back to the caller as an option.
    if (name_ == "--all" && !inlineValue_) {
      all_ = true;
      continue;
    }
    return true;
  }
  return false;
}

std::string ControllerArguments::problem() const {
  if (!refusal_.empty()) return refusal_;
  if (all_ && !numbers_.empty()) return "--all and controller numbers exclude each other.";
  if (!all_ && numbers_.empty()) return "no controller number given (or --all).";
  return {};
}

std::optional<std::string> ControllerArguments::takeValue() {
  // An inline value uses up no argument, so next_ stays put.
  if (inlineValue_) return inlineValue_;
  if (next_ >= arguments_.size()) return std::nullopt;
  return arguments_[next_++];
}

}  // namespace tarn
