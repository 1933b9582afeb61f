#include "records/MessageTables.h"

#include <fstream>

#include "common/CommaItems.h"
#include "common/Cp1252.h"
#include "common/Numbers.h"

namespace tarn {

const std::string& MessageTable::text(long long index) const {
  static const std::string kNone;
  if (index < 0 || static_cast<unsigned long long>(index) >= texts.size()) return kNone;
  return texts[static_cast<std::size_t>(index)];
}

MessageTable ReadMessageTable(std::istream& in, std::size_t size, bool& failed) {
  MessageTable table{std::vector<std::string>(size)};
  for (const std::string& item : ReadCommaItems(in, size, failed)) {
    const std::string_view view(item);
    const double index = RoundHalfEven(LeadingNumber(view.substr(0, 2)));
    if (!(index >= 0 && index < static_cast<double>(size))) continue;
    table.texts[static_cast<std::size_t>(index)] = view.size() > 3 ? cp1252ToUtf8(view.substr(3)) : std::string();
  }
  return table;
}

namespace {

MessageTable LoadOne(const std::filesystem::path& folder, const char* name, std::size_t size,
                     std::vector<std::string>& problems) {
  const std::filesystem::path path = folder / name;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    problems.push_back(std::string("Fichier ") + name + " introuvable");
    return MessageTable{std::vector<std::string>(size)};
  }
  std::ifstream in(path, std::ios::binary);
  bool failed = !in.is_open();
  MessageTable table{std::vector<std::string>(size)};
  if (!failed) table = ReadMessageTable(in, size, failed);
  if (failed) {
    problems.push_back("Impossible de lire le fichier " + path.string());
    return MessageTable{std::vector<std::string>(size)};
  }
  return table;
}

}  // namespace

MessageTables LoadMessageTables(const std::filesystem::path& folder, std::vector<std::string>& problems) {
  MessageTables t;
  t.faults = LoadOne(folder, kFaultTableFile, kFaultMessageCount, problems);
  t.phases = LoadOne(folder, kPhaseTableFile, kPhaseMessageCount, problems);
  t.events = LoadOne(folder, kEventTableFile, kEventMessageCount, problems);
  return t;
}

}  // namespace tarn
