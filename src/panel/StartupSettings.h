#pragma once
// What the main window reads from the settings at start-up and the defaults it
// writes there. Kept apart from the window so it is checked without a display.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tarn {

struct SettingDefault {
  std::string key;
  std::string value;
};

// The keys that start-up creates when their stored text is empty, in the order
// they are written: probe names, thresholds per probe, alarm marks AllS2..AllS5
// (not AllS1 and AllSP), year, month, the three folders. `year` and `month`
// are today's; the folder default is the user's home folder with a trailing "/".
std::vector<SettingDefault> StartupDefaults(int year, int month, std::string_view homeFolder);

using SettingReader = std::function<std::string(const std::string& key)>;
using SettingWriter = std::function<void(const std::string& key, const std::string& value)>;

// Writes each default whose key reads as an empty text (missing or empty);
// a key with any other text, even one that is not a number, is left alone.
void ApplyStartupDefaults(const SettingReader& read, const SettingWriter& write, int year, int month,
                          std::string_view homeFolder);

}  // namespace tarn
