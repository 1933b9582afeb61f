#pragma once
// What the main window shows of the board and which of its menu items are
// usable: captions, the display text, the cycle label, the lamp colours and
// the enabling rules. No Qt, so every rule is checked without a display.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "link/Shared.h"

namespace tarn {

// Lamp colours, 0x00BBGGRR.
inline constexpr std::uint32_t kOutputOn = 0x00FFFF;    // yellow
inline constexpr std::uint32_t kOutputOff = 0x004040;   // dark yellow
inline constexpr std::uint32_t kAlarmOn = 0x0000FF;     // red
inline constexpr std::uint32_t kAlarmOff = 0x000040;    // dark red
inline constexpr std::uint32_t kGreenOn = 0x00C000;   // red 0, green 192, blue 0
inline constexpr std::uint32_t kGreenOff = 0x004000;  // red 0, green 64, blue 0
inline constexpr std::uint32_t kRedOn = 0x0000FF;     // red 255
inline constexpr std::uint32_t kRedOff = 0x000040;    // red 64
inline constexpr std::uint32_t kCommErrDesign = 0xC0E0FF;  // link lamp until the first tick
// Window back colour by controller generation.
inline constexpr std::uint32_t kBackGeneration1 = 0xE0E0E0;
inline constexpr std::uint32_t kBackGeneration2 = 0xFFC0C0;

// "TARN SCOPE  r 2. 1. 5": each version number with one leading blank.
std::string DisconnectedCaption(int major, int minor, int revision);
// The disconnected caption + "    TarnControl N° " + the address, at least four digits.
std::string ConnectedCaption(int major, int minor, int revision, std::int16_t address);

// The display text as the window shows it, in UTF-8: the link's display text
// (16 characters, CR LF, 16 characters; byte 223 the degree sign, every other
// byte its Windows-1252 character), with control bytes shown as blanks so the
// two lines keep their width.
std::string ShownDisplayText(const DisplayState& d);

// True when the display text starts with "TARN CONTROL" (case counts).
bool DisplayEnablesAuthorisation(const DisplayState& d);

// "ATTENTE", "CYCLE RELANCE", "CYCLE CHAUFFE", "CYCLE NORMAL", "CYCLE CHOC";
// the disconnected label "---------" for any unknown state.
std::string CycleText(std::uint8_t cycleState);
inline constexpr const char* kNoCycleText = "---------";

// The identification request was not answered (critical box, application title).
inline constexpr const char* kMsgIdentificationFailed = "Echec Identification";

std::array<std::uint32_t, 8> OutputLampColours(std::uint8_t panelLeds);
std::uint32_t AlarmLampColour(std::uint8_t panelLeds);
// The link's lamps from the states the link gives: the send lamp, the
// link-error lamp (its design colour until the first tick), the solar-pump lamp.
std::uint32_t SendLampColour(bool txActive);
std::uint32_t CommErrLampColour(std::optional<bool> commError);
std::uint32_t SolarPumpLampColour(bool on);

// Enabled states of the four command items after a display reply; nullopt for
// an item that keeps its state.
struct CommandEnabling {
  std::optional<bool> attivaChoc, disattivaChoc, attivaRelance, disattivaRelance;
};
CommandEnabling CommandItemsFor(std::uint8_t installationFamily, std::uint8_t cycleState);

// The items that the connection state switches; nullopt: left as it is.
struct ConnectionMenus {
  std::optional<bool> autor, evenement, log, supervision, nTarn, utils, dataFlash, edition, creation;
};
ConnectionMenus NoConnectionMenus();
ConnectionMenus ConnectionOKMenus(std::uint8_t superUserLevel);

}  // namespace tarn
