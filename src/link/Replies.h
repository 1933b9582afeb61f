#pragma once
// Decoders of the reply frames: each reads RxBuf at the fixed positions of its
// reply kind into a record of Shared, and clears FrameReady. A decoder called
// while FrameReady is false changes nothing. Positions beyond the received frame
// read what an earlier frame left in RxBuf; nothing reads or writes outside it.

#include <cstdint>
#include <string>

#include "link/Shared.h"

namespace tarn {

// The reply check: true when a complete frame is ready whose every digit pair was
// stored, which holds at least address, function and check byte, whose function
// byte is `letter` and whose bytes (check byte included) sum to 0 modulo 256.
bool IsReplyTo(const Shared& s, std::uint8_t letter);

void ParseMeasureReply(Shared& s);   // MeasuredValues, layout by ControllerVersion
void ParseInfoReply(Shared& s);      // ControllerInfo
void ParseEventReply(Shared& s);     // EventRecord
void ParseLogPageReply(Shared& s);   // LogSamples[0..9], layout by ControllerVersion
void ParseDayTableReply(Shared& s);  // DayTableReply
// FlashBuffer[0..count] := RxBuf[3..count + 3]; count is bounded to 197.
void CopyFlashReply(Shared& s, std::uint8_t count);
void CopyFlashReply(Shared& s);      // with s.FlashCount
// Acknowledgement of the connect request: data byte 3 is 6. Clears FrameReady.
bool IsAckReply(Shared& s);
// Display reply: bytes 3-18 first line, 19-34 second line, 36 PanelLeds,
// 37 CycleState (35 not used), into Shared::Display.
void DecodeDisplayFrame(Shared& s);

// The display as the window shows it, in Windows-1252: 16 characters, CR LF,
// 16 characters; the board's byte 223 becomes the degree sign (0xB0).
std::string DisplayText(const DisplayState& d);

}  // namespace tarn
