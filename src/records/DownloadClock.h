#pragma once
// The local date and time the downloads stamp into their texts, read once per
// run; tests give a fixed one.

namespace tarn {

struct ClockTime {
  int year = 2000, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;  // 24-hour
};

// The computer's local date and time now.
ClockTime LocalClockNow();

}  // namespace tarn
