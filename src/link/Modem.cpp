/*
 * Turns modem answer lines into Shared's flags and checks a dial number before it goes after ATDT;
 * neither function keeps any state.
 */
#include "link/Modem.h"

namespace tarn {

bool ClassifyModemLine(Shared& s, std::string_view line) {
  constexpr std::size_t kCompared = 7;  // length of "CONNECT"
  // A line shorter than 7 characters is compared whole, so "OKAY" does not count as "OK".
  line = line.substr(0, kCompared);
  if (line == "OK") {
    s.ModemOK = true;
  } else if (line == "ERROR") {
    s.ModemError = true;
  } else if (line == "CONNECT") {
    s.ModemConnect = true;
  } else {
    return false;
  }
  return true;
}

bool IsDialableNumber(std::string_view phone) {
  static constexpr std::string_view kDialCharacters = " +-().,*#WwPpTt";
  if (phone.size() > kMaxDialNumberChars) return false;
  bool digit = false;
  for (char c : phone) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (kDialCharacters.find(c) == std::string_view::npos) {
      return false;
    }
  }
  // An empty string, or one made only of dial characters, has no digit and is refused.
  return digit;
}

}  // namespace tarn
