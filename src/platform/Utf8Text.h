#pragma once
// The system's texts are held as UTF-8 in std::string; the windows show them
// as QString.

#include <QString>
#include <string_view>

namespace tarn {

inline QString FromUtf8(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// A text of the board's files and panes, whose lines end with CR LF, for a text
// box, which wants LF.
inline QString PaneText(std::string_view utf8) {
  return FromUtf8(utf8).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

}  // namespace tarn
