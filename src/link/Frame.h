#pragma once
// The frame protocol of the Tarn Control boards: hex text helpers, the check byte,
// one builder per request kind and the character-level frame receiver.
//
// Request: ";" + address (4 hex) + function (letter code, 2 hex) + data (hex)
//          + check (2 hex; "00" when UseLRC is not 1) + CR CR.
// Reply:   ";" + hex pairs, one byte each, ended by CR and one more character.
//          In RxBuf: bytes 0-1 address, byte 2 function, data from byte 3.

#include <cstdint>
#include <string>
#include <string_view>

#include "link/Shared.h"

namespace tarn {

// Function letters of the request kinds.
inline constexpr std::uint8_t kLetterConnect = 'C';
inline constexpr std::uint8_t kLetterDisplay = 'S';
inline constexpr std::uint8_t kLetterKey = 'K';
inline constexpr std::uint8_t kLetterLevel = 'U';
inline constexpr std::uint8_t kLetterEvent = 'E';
inline constexpr std::uint8_t kLetterLogPage = 'L';
inline constexpr std::uint8_t kLetterDayTable = 'T';
inline constexpr std::uint8_t kLetterInfo = 'I';
inline constexpr std::uint8_t kLetterMeasure = 'V';
inline constexpr std::uint8_t kLetterCommand = 'B';
inline constexpr std::uint8_t kLetterSetAddress = 'X';
inline constexpr std::uint8_t kLetterErase = 'c';
inline constexpr std::uint8_t kLetterFlashRead = 'F';

// The letter of each request kind of the serving order.
std::uint8_t RequestLetter(Request r);

// The set-number request always goes to this address, whatever ControllerAddress holds.
inline constexpr std::int16_t kSetAddressTarget = 9999;
// RxBuf holds at most this many bytes of one frame (indices 0..199).
inline constexpr std::uint8_t kRxMaxBytes = 200;
// Largest FlashCount: the copy of FlashCount + 1 bytes from RxBuf index 3 must stay
// inside RxBuf and FlashBuffer (indices 0..200).
inline constexpr std::uint8_t kFlashCountMax = 197;

inline constexpr std::uint8_t kCR = 13;

std::string Hex2(std::uint8_t value);   // "05"
std::string Hex4(std::int16_t value);   // "FCE6" for -794 (16-bit two's complement)
std::string Hex8(std::int32_t value);   // "000000A0"
// '0'..'9' give 0..9, 'A'..'F' give 10..15; anything else (lower case included) gives 0.
std::uint8_t HexDigitValue(std::uint8_t c);
// Check byte of a request text: the two's complement of the 8-bit sum of the hex
// pairs that follow the leading character.
std::uint8_t CalcLRC(std::string_view text);

std::string BuildConnectRequest(const Shared& s);
std::string BuildDisplayRequest(const Shared& s);
std::string BuildKeyRequest(const Shared& s);
std::string BuildLevelRequest(const Shared& s);
std::string BuildEventRequest(const Shared& s);
std::string BuildLogPageRequest(const Shared& s);
std::string BuildDayTableRequest(const Shared& s);
std::string BuildInfoRequest(const Shared& s);
std::string BuildMeasureRequest(const Shared& s);
std::string BuildCommandRequest(const Shared& s);
std::string BuildSetAddressRequest(const Shared& s);
std::string BuildEraseRequest(const Shared& s);
std::string BuildFlashReadRequest(const Shared& s);

// The builder of one request kind of the serving order.
std::string BuildRequest(const Shared& s, Request r);

// Feeds one received character into the frame receiver (RxBuf, RxState, RxCount,
// RxHighNibble); sets FrameReady on the character that follows a frame's CR.
void ReceiveChar(Shared& s, std::uint8_t c);

}  // namespace tarn
