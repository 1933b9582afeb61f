#pragma once
// The configuration display: the first 100 bytes of the data flash shown as
// named parameters, as the description file Parlist.txt lays them out
// (Windows-1252, TAB-separated; line 1 a header, the last line ends the list
// and is not shown).
//
// Entry lines: field 0 "*" = section (field 1 its title), otherwise the name
// ("NU" = reserved, consumes its bytes, shows nothing); field 1 the type
// "INT" (two bytes, low first, unsigned; field 2 "10" = tenths), "CHAR" (one
// byte) or "BOOL" (one bit, from bit 0; fields 3 / 4 the texts of 0 / 1);
// field 5 the unit. INT and CHAR start at the current byte with bit 0 after.

#include <array>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarn {

inline constexpr std::uint8_t kConfigByteCount = 100;
inline constexpr const char* kParlistFile = "Parlist.txt";
inline constexpr std::size_t kParamFieldCount = 11;

// Fields 0..10 of a line: 0..9 are one blank unless the line gives them (an
// empty field given stays empty), 10 is empty unless given; fields past the
// eleventh are ignored.
std::array<std::string, kParamFieldCount> SplitParamLine(std::string_view line);

// "\r\n      VELMOR -  Tarn Control2 n." + address as "0000" + "\r\n\r\n".
std::string ConfigHeader(std::int16_t controllerAddress);

// The rows of the entries of `lines` (the whole file, header included, in
// Windows-1252) over `bytes` (the 100 bytes read from address 0), appended to
// `text` (Windows-1252). Entries that need a byte past the 100 read show their
// name only.
void AppendConfiguration(std::string& text, const std::vector<std::string>& lines,
                         std::span<const std::uint8_t> bytes, char decimal);

struct ConfigResult {
  std::string text;   // UTF-8, lines ended by CR LF
  std::string error;  // empty, or the message to show (UTF-8)
};

// The whole display: the header, then the entries of the description file
// `parlist`. A missing file ("Fichier Parlist.txt introuvable"), a file of
// fewer than two lines ("Fichier Parlist.txt incomplet") or an unreadable one
// ("Impossible de lire le fichier " + path) gives the header and the message.
ConfigResult ShowConfiguration(std::int16_t controllerAddress, const std::filesystem::path& parlist,
                               std::span<const std::uint8_t> bytes, char decimal);

}  // namespace tarn
