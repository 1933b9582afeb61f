#pragma once
// The program's settings: one INI file, application "TarnScope", group
// "Default", every value stored as text. The file is $TARN_SETTINGS when that
// is set, otherwise Qt's per-user location (~/.config/TarnScope/TarnScope.ini).
//
// Private from the first byte: before Qt's settings object is made, the
// file's missing folders are made 0700, and the file is looked at as the one
// reader looks at a file (never waiting on it): anything but a regular file
// (a FIFO, a device, a folder) is refused, not read, and every value has its
// default. A file of the user's own that others may read, not yet marked
// (the previous version's), is narrowed to 0600 once and marked.

#include <climits>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "common/Numbers.h"  // ParseWholeNumber, for the callers of getInt

class QSettings;

namespace tarn {

// A settings file that cannot be written: error 13 of the boxes that tell it
// (start-up, "PARAMETRES"), with this description.
inline constexpr int kSettingsWriteError = 13;
inline std::string SettingsRefusedDescription(const std::filesystem::path& file) {
  return "Enregistrement impossible : " + file.string();
}

class SettingsStore {
 public:
  SettingsStore();                                         // $TARN_SETTINGS or per-user file
  explicit SettingsStore(const std::filesystem::path& file);  // an explicit file (tests)
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // The stored text (UTF-8); "" when the key is missing.
  std::string get(std::string_view key) const;
  // Stores the text and writes the file at once; false when the file could
  // not be written. A new file is made with mode 0600 (its missing folders
  // 0700); an existing one keeps its mode.
  bool set(std::string_view key, std::string_view text);
  bool contains(std::string_view key) const;
  // Whether the file can be written (it, or its folder when it is missing),
  // found without writing anything.
  bool writable() const;

  // The value read as a whole number (blanks around it allowed). A missing
  // value, one that is not a whole number, or one outside [min, max] gives
  // `fallback`: a bad setting never stops start-up nor wraps silently.
  int getInt(std::string_view key, int fallback, int min = INT_MIN, int max = INT_MAX) const;

  std::filesystem::path fileName() const;

  // Why the file cannot be read ("Lecture impossible : <file>", with the
  // reason when it is no regular file): it is there but may not be read, or
  // it is not a settings file. Empty when it can be read or is not there yet
  // (every value then has its default).
  std::string readProblem() const;

 private:
  void openFile(const std::filesystem::path& file);
  void mark();

  std::unique_ptr<QSettings> settings_;
  std::filesystem::path file_;
  std::string refused_;  // why the file was not read (no regular file)
};

}  // namespace tarn
