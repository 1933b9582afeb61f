#pragma once
// Items of a comma-separated text file, read as string fields one after the
// other (the way the message tables are read): blanks before an item are
// skipped, an item ends at a comma or at the end of its line, an item enclosed
// in double quotes may hold commas (the quotes are not part of it, what follows
// the closing quote up to the next comma or line end is dropped), and a blank
// line is one empty item. Lines end with CR LF or LF. Bytes are kept as they
// are (no decoding).

#include <cstddef>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace tarn {

// The items of one line, in order; an empty line gives one empty item.
std::vector<std::string> CommaItemsOfLine(std::string_view line);

// At most `maxItems` items of a stream, reading stops also at its end.
// `failed` is set when the stream could not be read to the end (a read error
// or a line longer than `maxLineLength`); the items read so far are returned.
std::vector<std::string> ReadCommaItems(std::istream& in, std::size_t maxItems, bool& failed,
                                        std::size_t maxLineLength = 65536);

}  // namespace tarn
