#pragma once
// The command line of the programs that work for controllers without a
// window (tarn-fetch, tarn-report): operands are controller numbers (1000 to
// 32767, each kept once in the order given) or "all" (the instance of a
// program@all.service, the same as the option --all); options are
// "--name value", "--name=value" or a short "-x"; "--" ends the options. Each
// program reads its own options through nextOption(); the operands and --all
// are taken on the way, and problem() says what the whole line lacks. Qt-free.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarn {

// Controller numbers the registry accepts.
inline constexpr std::int32_t kLowestControllerNumber = 1000;
inline constexpr std::int32_t kHighestControllerNumber = 32767;

// `text` as a whole decimal number from `low` to `high`, or nothing.
std::optional<long> WholeNumberIn(std::string_view text, long low, long high);

class ControllerArguments {
 public:
  explicit ControllerArguments(const std::vector<std::string>& arguments) : arguments_(arguments) {}

  // Moves to the next option, taking the operands before it. False at the
  // end of the line, or when an operand is no controller number (refusal()).
  bool nextOption();

  const std::string& option() const { return option_; }  // as typed
  const std::string& name() const { return name_; }      // without its "=value"
  bool hasInlineValue() const { return inlineValue_.has_value(); }
  // The option's value: its "=value", else the next argument (nothing at the
  // end of the line).
  std::optional<std::string> takeValue();

  // Once the options are read: why the controllers given cannot be taken (an
  // operand that is no number, --all beside numbers, neither); empty when
  // they can.
  std::string problem() const;
  const std::vector<std::int32_t>& numbers() const { return numbers_; }
  bool all() const { return all_; }  // --all, or "all" as an operand

 private:
  const std::vector<std::string>& arguments_;
  std::size_t next_ = 0;
  bool optionsEnded_ = false;
  std::string option_, name_;
  std::optional<std::string> inlineValue_;
  std::string refusal_;
  std::vector<std::int32_t> numbers_;
  bool all_ = false;
};

}  // namespace tarn
