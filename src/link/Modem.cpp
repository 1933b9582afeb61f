#include "link/Modem.h"

namespace tarn {

bool ClassifyModemLine(Shared& s, std::string_view line) {
  constexpr std::size_t kCompared = 7;  // length of "CONNECT"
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

}  // namespace tarn
