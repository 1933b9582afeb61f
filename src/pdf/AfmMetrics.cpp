/*
 * Turns an AFM metrics file into a table of 256 widths indexed by Windows-1252 byte. readAfmFile
 * reads the file with a size cap and hands its text to parseAfm. parseAfm reads only the lines
 * between StartCharMetrics and EndCharMetrics and collects each entry's width by glyph name or,
 * lacking a name, by character code. It then maps every byte through winAnsiGlyphName to a width.
 * A missing section and an unreadable file both end in a PdfError.
 */
#include "pdf/AfmMetrics.h"

#include <charconv>
#include <iterator>
#include <map>
#include <unordered_map>
#include <vector>

#include "common/RegularFile.h"
#include "pdf/PdfNotifier.h"

namespace tarn {

namespace {

// The metric files of the standard fonts are 10 to 90 KB; anything far larger
// is no metric file of ours.
constexpr std::size_t kMaxAfmBytes = std::size_t{4} << 20;

// Glyph names of WinAnsiEncoding, bytes 0x20..0xFF.
constexpr const char* kWinAnsi[224] = {
    // 0x20
    "space", "exclam", "quotedbl", "numbersign", "dollar", "percent", "ampersand", "quotesingle",
    "parenleft", "parenright", "asterisk", "plus", "comma", "hyphen", "period", "slash",
    // 0x30
    "zero", "one", "two", "three", "four", "five", "six", "seven",
    "eight", "nine", "colon", "semicolon", "less", "equal", "greater", "question",
    // 0x40
    "at", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O",
    // 0x50
    "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "bracketleft", "backslash", "bracketright", "asciicircum", "underscore",
    // 0x60
    "grave", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o",
    // 0x70
    "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z",
    "braceleft", "bar", "braceright", "asciitilde", nullptr,
    // 0x80
    "Euro", nullptr, "quotesinglbase", "florin", "quotedblbase", "ellipsis", "dagger", "daggerdbl",
    "circumflex", "perthousand", "Scaron", "guilsinglleft", "OE", nullptr, "Zcaron", nullptr,
    // 0x90
    nullptr, "quoteleft", "quoteright", "quotedblleft", "quotedblright", "bullet", "endash", "emdash",
    "tilde", "trademark", "scaron", "guilsinglright", "oe", nullptr, "zcaron", "Ydieresis",
    // 0xA0
    "space", "exclamdown", "cent", "sterling", "currency", "yen", "brokenbar", "section",
    "dieresis", "copyright", "ordfeminine", "guillemotleft", "logicalnot", "hyphen", "registered", "macron",
    // 0xB0
    "degree", "plusminus", "twosuperior", "threesuperior", "acute", "mu", "paragraph", "periodcentered",
    "cedilla", "onesuperior", "ordmasculine", "guillemotright", "onequarter", "onehalf", "threequarters",
    "questiondown",
    // 0xC0
    "Agrave", "Aacute", "Acircumflex", "Atilde", "Adieresis", "Aring", "AE", "Ccedilla",
    "Egrave", "Eacute", "Ecircumflex", "Edieresis", "Igrave", "Iacute", "Icircumflex", "Idieresis",
    // 0xD0
    "Eth", "Ntilde", "Ograve", "Oacute", "Ocircumflex", "Otilde", "Odieresis", "multiply",
    "Oslash", "Ugrave", "Uacute", "Ucircumflex", "Udieresis", "Yacute", "Thorn", "germandbls",
    // 0xE0
    "agrave", "aacute", "acircumflex", "atilde", "adieresis", "aring", "ae", "ccedilla",
    "egrave", "eacute", "ecircumflex", "edieresis", "igrave", "iacute", "icircumflex", "idieresis",
    // 0xF0
    "eth", "ntilde", "ograve", "oacute", "ocircumflex", "otilde", "odieresis", "divide",
    "oslash", "ugrave", "uacute", "ucircumflex", "udieresis", "yacute", "thorn", "ydieresis",
};

// An all-blank input gives an empty view; otherwise "  WX 278 \r" becomes "WX 278", which also
// drops the CR of CR LF files.
std::string_view trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}

// Whole part of a number text such as "278" or "278.5"; false when it is none.
bool parseWhole(std::string_view text, std::int32_t& value) {
  double d = 0.0;
  auto res = std::from_chars(text.data(), text.data() + text.size(), d);
  // from_chars must consume the whole text, so "278x" and an empty text both fail.
  if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return false;
  // Values beyond ±1e6 are refused; the cast then truncates toward zero, so "278.5" gives 278 and
  // "-12.7" gives -12.
  if (d < -1e6 || d > 1e6) return false;
  value = static_cast<std::int32_t>(d);
  return true;
}

}  // namespace

const char* winAnsiGlyphName(std::uint8_t byte) {
  // The table starts at 0x20, so control bytes have no entry and byte 0x41 reads entry 33.
  if (byte < 0x20) return nullptr;
  return kWinAnsi[byte - 0x20];
}

bool isAfmFileName(const std::string& fileName) {
  // Names shorter than the suffix cannot match; the suffix is lowered ASCII-only, so "TIMES.AFM"
  // matches.
  if (fileName.size() < 4) return false;
  std::string tail = fileName.substr(fileName.size() - 4);
  for (char& c : tail) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return tail == ".afm";
}

FontMetrics parseAfm(std::string_view text, const std::string& name) {
  std::unordered_map<std::string, std::int32_t> byName;
  std::array<std::int32_t, 256> byCode{};
  bool started = false;
  bool ended = false;
  std::size_t pos = 0;
  while (pos < text.size() && !ended) {
    auto eol = text.find('\n', pos);
    if (eol == std::string_view::npos) eol = text.size();
    const std::string_view line = trim(text.substr(pos, eol - pos));
    pos = eol + 1;
    if (!started) {
      // Everything before the section, including the header's global metrics, is skipped.
      if (line.starts_with("StartCharMetrics")) started = true;
      continue;
    }
    if (line.starts_with("EndCharMetrics")) {
      ended = true;
      break;
    }
    if (line.empty()) continue;
    // "C 32 ; WX 278 ; N space ; B 0 0 0 0 ;": fields separated by ";",
    // each a key and its values separated by blanks.
    std::int32_t code = -1;
    std::int32_t width = 0;
    bool haveWidth = false;
    std::string glyph;
    std::size_t fpos = 0;
    // <= so that the text after the last ';' is still read as a field; a trailing ';' leaves an
    // empty field there, skipped below.
    while (fpos <= line.size()) {
      auto semi = line.find(';', fpos);
      if (semi == std::string_view::npos) semi = line.size();
      const std::string_view field = trim(line.substr(fpos, semi - fpos));
      fpos = semi + 1;
      const auto blank = field.find_first_of(" \t");
      // A field without a blank has no value and is ignored, as is every empty field.
      if (blank == std::string_view::npos) continue;
      const std::string_view key = field.substr(0, blank);
      std::string_view value = trim(field.substr(blank));
      const auto valueEnd = value.find_first_of(" \t");
      // Only the first value counts: "B 0 0 0 0" gives "0", and "W 500 0" gives a width of 500.
      if (valueEnd != std::string_view::npos) value = value.substr(0, valueEnd);
      if (key == "C") {
        // parseWhole leaves its output untouched on failure, so -1 is set here to mark a bad code.
        if (!parseWhole(value, code)) code = -1;
      } else if (key == "WX" || key == "W0X" || key == "W" || key == "W0") {
        // Any of the four width keys sets the width; a later one in the same line overrides, and a
        // bad value clears haveWidth.
        haveWidth = parseWhole(value, width);
      } else if (key == "N") {
        glyph = std::string(value);
      }
    }
    if (!haveWidth) continue;
    if (!glyph.empty()) {
      // emplace keeps the first width of a repeated glyph name.
      byName.emplace(glyph, width);
    } else if (code >= 0 && code <= 255) {
      byCode[static_cast<std::size_t>(code)] = width;
    }
  }
  // Both checks come after the scan: without StartCharMetrics nothing was read, and a section cut
  // off before EndCharMetrics is refused rather than used in part.
  if (!started) throw PdfError("Le fichier de m\u00E9triques " + name + " n'a pas de m\u00E9triques de caract\u00E8res.");
  if (!ended) throw PdfError("Le fichier de m\u00E9triques " + name + " est incomplet (pas de EndCharMetrics).");

  FontMetrics metrics;
  for (int b = 0; b < 256; ++b) {
    const char* glyph = winAnsiGlyphName(static_cast<std::uint8_t>(b));
    // The choice is made for the whole file: one named entry switches every byte to name lookup,
    // and code-only entries are then ignored.
    if (byName.empty()) {
      // A file without glyph names: only its codes tell which character is meant.
      metrics.widths[static_cast<std::size_t>(b)] = glyph ? byCode[static_cast<std::size_t>(b)] : 0;
      continue;
    }
    if (!glyph) continue;
    const auto it = byName.find(glyph);
    // A defined byte whose glyph the font lacks stays 0.
    if (it != byName.end()) metrics.widths[static_cast<std::size_t>(b)] = it->second;
  }
  return metrics;
}

FontMetrics readAfmFile(const std::filesystem::path& file) {
  // Through the one reader of the program's files: a FIFO in a font's place
  // is not waited for, a link to an endless device not read.
  const RegularFileRead read = ReadRegularFile(file, kMaxAfmBytes);
  if (!read.ok()) throw PdfError("Le fichier de m\u00E9triques " + file.string() + " est illisible (" + read.reason() + ").");
  // Parse errors are labelled with the file name only; the full path appears only in read errors.
  return parseAfm(read.bytes, file.filename().string());
}

}  // namespace tarn
