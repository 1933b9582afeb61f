#include "records/DownloadClock.h"

#include <ctime>

namespace tarn {

// Reads the clock and converts it to local time, shifting tm's year from 1900 and its zero-based
// month.
ClockTime LocalClockNow() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  ClockTime c;
  c.year = t.tm_year + 1900;
  c.month = t.tm_mon + 1;
  c.day = t.tm_mday;
  c.hour = t.tm_hour;
  c.minute = t.tm_min;
  c.second = t.tm_sec;
  return c;
}

}  // namespace tarn
