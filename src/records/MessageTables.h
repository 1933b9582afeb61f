#pragma once
// The three message tables of the event viewer, read from the program folder:
// fault texts (mesgx.imt, 25 texts), phase texts (msgciclo.imt, 17) and event
// texts (msgeven.imt, 17). Each file is a list of comma items in Windows-1252:
// characters 1-2 give the index (their leading number, 0 when none), the third
// is a separator, the text runs from character 4. Texts here are UTF-8.

#include <filesystem>
#include <istream>
#include <string>
#include <vector>

namespace tarn {

inline constexpr std::size_t kFaultMessageCount = 25;  // 0..24, text n explains fault bit n - 1
inline constexpr std::size_t kPhaseMessageCount = 17;  // 0..16, by phase
inline constexpr std::size_t kEventMessageCount = 17;  // 0..16, by event code

inline constexpr const char* kFaultTableFile = "mesgx.imt";
inline constexpr const char* kPhaseTableFile = "msgciclo.imt";
inline constexpr const char* kEventTableFile = "msgeven.imt";

// One table: `size` texts, empty where no item gave one.
struct MessageTable {
  std::vector<std::string> texts;
  // The text of `index`, or an empty text outside the table.
  const std::string& text(long long index) const;
};

// Reads at most `size` items of `in` into a table of `size` texts. An item
// whose index lies outside the table is skipped; a later item of the same
// index overwrites an earlier one. `failed` as ReadCommaItems gives it.
MessageTable ReadMessageTable(std::istream& in, std::size_t size, bool& failed);

struct MessageTables {
  MessageTable faults{std::vector<std::string>(kFaultMessageCount)};
  MessageTable phases{std::vector<std::string>(kPhaseMessageCount)};
  MessageTable events{std::vector<std::string>(kEventMessageCount)};
};

// Loads the three tables from `folder`. Every table that is missing or cannot
// be read stays empty and adds one message to `problems` ("Fichier mesgx.imt
// introuvable", "Impossible de lire le fichier " + path).
MessageTables LoadMessageTables(const std::filesystem::path& folder, std::vector<std::string>& problems);

}  // namespace tarn
