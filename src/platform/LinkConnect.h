#pragma once
// Connecting to a controller on a port already open: the connect handshake of
// a direct line, and the modem's AT dialogue followed by the handshake across
// the modem line. The registry dialog and tarn-fetch both wait here; the
// modem's wait dialog drives the same ModemDialer with a pane of its own.
// QtCore only: the waits are nested event loops (WaitUntil).

#include <cstdint>
#include <functional>
#include <string>

#include "link/ConnectionLink.h"
#include "link/ModemDialer.h"
#include "link/Shared.h"

namespace tarn {

class WaitPace;

// How long a handshake may wait at most, in ms: a safety net beyond the poll
// machine's own 30 tries.
inline constexpr int kHandshakeDeadlineMs = 60000;

enum class HandshakeEnd : std::uint8_t {
  Connected,  // the controller acknowledged; the link is left ready for startPolling()
  NoAnswer,   // no acknowledgement ("Echec Connexion"); the machine is idle
  Abandoned,  // `abandoned` held during the wait; the machine is idle
};

// Starts the handshake (Connected = 0 first) and waits, in the event loop,
// until it ends, `abandoned` holds or `deadlineMs` has passed. The port stays
// open whatever the end: the caller closes it.
HandshakeEnd RunHandshake(ConnectionLink& link, Shared& shared, const std::function<bool()>& abandoned,
                          int deadlineMs = kHandshakeDeadlineMs);

// The modem dialogue on the open port (Shared::PhoneNumber dialled), then the
// handshake: waits in the event loop until ModemDialer ends. `log` gets what
// the modem answered (Shared::ModemLog, Windows-1252 as it came) each time
// something came. When `abandoned` holds, the dialogue is cancelled (a
// running handshake stopped first). Connected: polling runs. `pace`: the
// clock of the dialogue's waits and the tick that wakes the wait to look at
// it (the machine's own when null).
ModemDialer::Result RunModemDialogue(ConnectionLink& link, Shared& shared, const std::function<bool()>& abandoned,
                                     const std::function<void(const std::string&)>& log = {},
                                     WaitPace* pace = nullptr);

}  // namespace tarn
