/*
 * Loads the event viewer's three message tables from the program folder and turns each file's
 * comma items into UTF-8 texts indexed by number. LoadMessageTables calls LoadOne once per table.
 * LoadOne reads the whole file under a size cap and parses it with ReadMessageTable. A missing or
 * unreadable file yields an all-empty table and adds one message to `problems`.
 */
#include "records/MessageTables.h"

#include <cerrno>
#include <sstream>

#include "common/CommaItems.h"
#include "common/Cp1252.h"
#include "common/Numbers.h"
#include "common/RegularFile.h"

namespace tarn {

const std::string& MessageTable::text(long long index) const {
  // Static, so the returned reference stays valid after the call.
  static const std::string kNone;
  if (index < 0 || static_cast<unsigned long long>(index) >= texts.size()) return kNone;
  return texts[static_cast<std::size_t>(index)];
}

MessageTable ReadMessageTable(std::istream& in, std::size_t size, bool& failed) {
  MessageTable table{std::vector<std::string>(size)};
  for (const std::string& item : ReadCommaItems(in, size, failed)) {
    const std::string_view view(item);
    // Only the first two characters give the index, rounded half-even: "07,Pompe" gives index 7.
    const double index = RoundHalfEven(LeadingNumber(view.substr(0, 2)));
    // Written as a negation so that a NaN index is skipped along with out-of-range ones.
    if (!(index >= 0 && index < static_cast<double>(size))) continue;
    // The text starts after the separator; an item of three characters or fewer leaves an empty
    // text.
    table.texts[static_cast<std::size_t>(index)] = view.size() > 3 ? cp1252ToUtf8(view.substr(3)) : std::string();
  }
  return table;
}

namespace {

// A table holds a few dozen short lines; anything far larger is no table.
constexpr std::size_t kMaxMessageTableBytes = std::size_t{1} << 20;

MessageTable LoadOne(const std::filesystem::path& folder, const char* name, std::size_t size,
                     std::vector<std::string>& problems) {
  const std::filesystem::path path = folder / name;
  const MessageTable empty{std::vector<std::string>(size)};
  // Read whole through the one reader of the program's files: a FIFO or a
  // device in a table's place is not opened, a runaway file not read.
  const RegularFileRead read = ReadRegularFile(path, kMaxMessageTableBytes);
  std::error_code ec;
  // Only a file that is absent (ENOENT) or a directory counts as missing; every other failure gets
  // the "cannot read" message.
  if ((read.result == RegularFileRead::Result::NotFound && read.errorNumber == ENOENT) ||
      (read.result == RegularFileRead::Result::NotRegular && std::filesystem::is_directory(path, ec))) {
    problems.push_back(std::string("Fichier ") + name + " introuvable");
    return empty;
  }
  bool failed = !read.ok();
  MessageTable table = empty;
  if (!failed) {
    std::istringstream in(read.bytes);
    table = ReadMessageTable(in, size, failed);
  }
  // Reached both by a failed file read and by a failed parse of a file that was read.
  if (failed) {
    std::string text = "Impossible de lire le fichier " + path.string();
    if (read.result == RegularFileRead::Result::NotRegular || read.result == RegularFileRead::Result::TooLarge)
      text += " : " + read.reason();
    problems.push_back(text);
    return empty;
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
