#pragma once
// The AT dialogue with a Hayes modem, then the connect handshake across the
// modem line. A state machine driven by the answer flags that the link's
// receive dispatch sets (ModemOK, ModemError, ModemConnect) and by a clock:
// the wait dialog calls poll() after the events of each pass and shows
// Shared::ModemLog in its pane. Qt-free.
//
//   AT + CR      wait 2 s for "OK"
//   ATX0 + CR    wait 2 s for "OK"
//   ATDT<n> + CR wait 30 s for "CONNECT"
//   handshake    until the poll machine's handshake ends

#include "link/Shared.h"
#include "link/ConnectionLink.h"

#include <cstdint>
#include <string>

namespace tarn {

// Seconds of each wait.
inline constexpr int kModemAtWait = 2;
inline constexpr int kModemAtX0Wait = 2;
inline constexpr int kModemDialWait = 30;

// `now` is a monotonic count of seconds, so a wait across midnight or a change
// of the wall clock still lasts its full time.
class ModemDialer {
 public:
  enum class Step : std::uint8_t { Idle, At, AtX0, Dial, Handshake, Done };
  enum class Result : std::uint8_t {
    Pending,
    Connected,        // the controller acknowledged the handshake; polling runs
    ModemFailed,      // no "OK", an "ERROR", no "CONNECT" in time, a bad number, a failed write
    HandshakeFailed,  // the modem connected but the controller did not answer ("Echec Connexion")
    Cancelled,        // "&Annulla"
  };

  ModemDialer(Shared& shared, ConnectionLink& link);

  // Begins the dialogue on the open port: clears DialogResult and writes "AT".
  void start(double now);
  // One pass of a wait, after pending events were handled: moves on when the
  // step's answer came or its time is up, and watches the handshake.
  void poll(double now);
  // "&Annulla": ends the dialogue at once. During the handshake the poll
  // machine is stopped first, so no tick writes to the port the dialog closes.
  void cancel();

  Step step() const { return step_; }
  Result result() const { return result_; }
  bool done() const { return step_ == Step::Done; }
  // When the current wait gives up (meaningful in the AT, ATX0 and dial steps).
  double deadline() const { return deadline_; }

 private:
  void send(Step step, const std::string& command, int waitSeconds, double now);
  void finish(Result result);

  Shared& shared_;
  ConnectionLink& link_;
  Step step_ = Step::Idle;
  Result result_ = Result::Pending;
  double deadline_ = 0;
};

}  // namespace tarn
