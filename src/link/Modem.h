#pragma once
// Answer lines of a Hayes modem during the AT dialogue.

#include <string_view>

#include "link/Shared.h"

namespace tarn {

// Classifies one finished answer line (CR and LF already removed): its first 7
// characters, compared exactly (case counts), "OK" sets ModemOK, "ERROR" sets
// ModemError, "CONNECT" sets ModemConnect ("CONNECT 9600" is a connect answer).
// Any other line, "RING" included, sets nothing. Returns whether a flag was set.
bool ClassifyModemLine(Shared& s, std::string_view line);

// A telephone number that may follow "ATDT": digits, at least one, and the
// usual dial characters (blank + - ( ) . , * # and the dial modifiers W P T).
// Anything else (a CR, ';', another AT command) is refused before it is sent.
bool IsDialableNumber(std::string_view phone);

}  // namespace tarn
