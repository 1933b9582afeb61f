/*
 * Pure functions that turn link state into what the main window shows: the captions, the display
 * text, the cycle label, the lamp colours, and which command and connection menu items are
 * enabled. Each result depends only on its arguments, with no shared state. In the enabling
 * structs, nullopt means the item keeps its current state.
 */
#include "panel/FrontPanelModel.h"

#include <cstdio>

#include "common/Cp1252.h"
#include "link/Replies.h"

namespace tarn {

std::string DisconnectedCaption(int major, int minor, int revision) {
  // Version 2, 1, 5 gives "TARN SCOPE  r 2. 1. 5".
  return "TARN SCOPE  r " + std::to_string(major) + ". " + std::to_string(minor) + ". " +
         std::to_string(revision);
}

std::string ConnectedCaption(int major, int minor, int revision, std::int16_t address) {
  char number[16];
  // Zero-padded to four characters: address 42 gives "0042" and -42 gives "-042".
  std::snprintf(number, sizeof number, "%04d", static_cast<int>(address));
  return DisconnectedCaption(major, minor, revision) + "    TarnControl N\xC2\xB0 " + number;
}

std::string ShownDisplayText(const DisplayState& d) {
  std::string text = DisplayText(d);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<std::uint8_t>(text[i]);
    // Bytes 16 and 17 are the CR LF between the two 16-character lines. A control byte anywhere
    // else becomes a blank, so each line keeps its width.
    const bool lineBreak = i == 16 || i == 17;
    if (!lineBreak && (b < 0x20 || b == 0x7F)) text[i] = ' ';
  }
  return cp1252ToUtf8(text);
}

bool DisplayEnablesAuthorisation(const DisplayState& d) {
  static constexpr char kPrefix[] = "TARN CONTROL";
  // Compares the first 12 bytes of Line1; the - 1 leaves out the literal's terminating zero.
  for (std::size_t i = 0; i < sizeof kPrefix - 1; ++i) {
    if (d.Line1[i] != static_cast<std::uint8_t>(kPrefix[i])) return false;
  }
  return true;
}

std::string CycleText(std::uint8_t cycleState) {
  switch (cycleState) {
    case 0: return "ATTENTE";
    case 1: return "CYCLE RELANCE";
    case 2: return "CYCLE CHAUFFE";
    case 3: return "CYCLE NORMAL";
    case 4: return "CYCLE CHOC";
    default: return kNoCycleText;
  }
}

std::array<std::uint32_t, 8> OutputLampColours(std::uint8_t panelLeds) {
  std::array<std::uint32_t, 8> c{};
  // Bit i lights output lamp i, so 0x05 turns on lamps 0 and 2.
  for (int i = 0; i < 8; ++i) c[i] = (panelLeds >> i) & 1 ? kOutputOn : kOutputOff;
  return c;
}

// Uses bit 0, the same bit as output lamp 0.
std::uint32_t AlarmLampColour(std::uint8_t panelLeds) { return panelLeds & 1 ? kAlarmOn : kAlarmOff; }

std::uint32_t SendLampColour(bool txActive) { return txActive ? kGreenOn : kGreenOff; }

std::uint32_t CommErrLampColour(std::optional<bool> commError) {
  if (!commError) return kCommErrDesign;
  return *commError ? kRedOn : kRedOff;
}

std::uint32_t SolarPumpLampColour(bool on) { return on ? kGreenOn : kGreenOff; }

CommandEnabling CommandItemsFor(std::uint8_t installationFamily, std::uint8_t cycleState) {
  const bool choc = cycleState == 4;
  CommandEnabling e;
  e.attivaChoc = !choc;
  e.disattivaChoc = choc;
  // For this family only the choc items are set; the relance items stay nullopt.
  if (installationFamily == kSolarPumpFamily) return e;  // the relance items are the solar pump's
  if (choc) {
    e.attivaRelance = false;
    e.disattivaRelance = false;
  } else if (cycleState == 1) {
    e.attivaRelance = false;
    e.disattivaRelance = true;
  } else {
    e.attivaRelance = true;
    e.disattivaRelance = false;
  }
  return e;
}

ConnectionMenus NoConnectionMenus() {
  ConnectionMenus m;
  // Only the nTarn item is enabled; dataFlash stays nullopt.
  m.autor = m.evenement = m.log = m.supervision = false;
  m.nTarn = true;
  m.utils = false;
  m.edition = m.creation = false;
  return m;
}

ConnectionMenus ConnectionOKMenus(std::uint8_t superUserLevel) {
  ConnectionMenus m;
  m.autor = m.evenement = m.log = m.supervision = true;
  m.nTarn = false;
  // At level 0, utils and dataFlash stay nullopt; at any level above 0, dataFlash is enabled only
  // at the factory level.
  if (superUserLevel > 0) {
    m.utils = true;
    m.dataFlash = superUserLevel == kFactoryLevel;
  }
  m.edition = m.creation = true;
  return m;
}

}  // namespace tarn
