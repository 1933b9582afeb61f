#pragma once
// Answer lines of a Hayes modem during the AT dialogue.

#include <cstddef>
#include <string_view>

#include "link/Shared.h"

namespace tarn {

// Classifies one finished answer line (CR and LF already removed): its first 7
// characters, compared exactly (case counts), "OK" sets ModemOK, "ERROR" sets
// ModemError, "CONNECT" sets ModemConnect ("CONNECT 9600" is a connect answer).
// Any other line, "RING" included, sets nothing. Returns whether a flag was set.
bool ClassifyModemLine(Shared& s, std::string_view line);

// The longest number dialled, in characters: a modem's command buffer holds
// 40 to 60 characters after "AT", and "DT" takes two of them.
inline constexpr std::size_t kMaxDialNumberChars = 38;

// A telephone number that may follow "ATDT": digits, at least one, and the
// usual dial characters (blank + - ( ) . , * # and the dial modifiers W P T),
// at most kMaxDialNumberChars in all. Anything else (a CR, ';', another AT
// command, a number no modem takes in one line) is refused before it is sent.
bool IsDialableNumber(std::string_view phone);

}  // namespace tarn
