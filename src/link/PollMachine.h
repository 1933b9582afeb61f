#pragma once
// The poll state machine of the link: serves the request flags of Shared one at a
// time in a fixed rotating order, writes each request frame to the port, waits
// for its reply with a tick count, retries, decodes the reply and lowers the flag
// with its outcome. It also runs the connect handshake, the send and link-error
// lamps, the display refresh and the dispatch of received characters between the
// frame receiver and the modem's answer lines.
//
// The machine owns no timer and no port: the window calls tick() every 25 ms,
// ledTick() every 50 ms, displayTick() every 500 ms and onBytes() with every
// received byte, in order. Nothing here blocks, shows a box or throws.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "link/Shared.h"

namespace tarn {

namespace detail {
struct WaitRule;
}

// Where the machine writes its frames.
class LinkPort {
 public:
  virtual ~LinkPort() = default;
  virtual bool write(std::string_view bytes) = 0;  // false: the write failed
};

// Timing of the machine, in ticks of 25 ms.
inline constexpr std::uint8_t kTryTicks = 15;        // a reply not complete after 16 ticks is late
inline constexpr std::uint8_t kEraseTryTicks = 150;  // the erase waits 151 ticks
inline constexpr std::uint8_t kTries = 3;
inline constexpr std::uint8_t kHandshakeTries = 30;
inline constexpr std::uint8_t kEraseTries = 1;

// A hook that throws stops debug and sanitizer builds at once, so the fault is
// seen where it happens; a release build tells it once and the poll loop goes on.
#if !defined(NDEBUG) || defined(TARN_SANITIZE_BUILD)
inline constexpr bool kHookFaultsAbort = true;
#else
inline constexpr bool kHookFaultsAbort = false;
#endif

class PollMachine {
 public:
  PollMachine(Shared& shared, LinkPort& port);

  void tick();                          // tmrComm, every 25 ms
  void ledTick();                       // tmrLedTx, every 50 ms
  void displayTick();                   // tmrRefreshDisplay, every 500 ms
  void onBytes(std::string_view bytes); // every received byte, in order

  // Stop and a new handshake cancel every pending request that carries an
  // action; the display request stays pending.
  void startHandshake();  // cancels what is pending, then CommState = 0
  void startPolling();    // CommState = 2; after a handshake the display is raised first
  void stop();            // cancels what is pending, CommState = 99, Connected = 0
  // The port vanished or a write failed: the link goes to its error state
  // (pending requests cancelled, CommState 99, Connected 0, CommError 255) and
  // onLinkError is called once, until the link is started again.
  void portLost(std::string_view why);
  bool linkFailed() const { return s_.LinkFailed; }
  // Its asker gives the request up: the flag goes down (Cancelled), and a try
  // of it already on the line is let run out without its reply being taken.
  void withdraw(Request r);

  // What the lamps show (their colours live beside the front panel): the send
  // lamp lit for one 50 ms period after a frame; the link-error lamp, unset
  // until the first tick; the solar-pump lamp of family 8, blinking at 1 Hz
  // while its panel bit is set.
  bool txActive() const { return txActive_; }
  std::optional<bool> commError() const { return commError_; }
  bool solarPumpOn() const { return solarPumpOn_; }
  const std::string& modemLine() const { return modemLine_; }

  // Hooks, all optional; called at the end of the call that caused them, once the
  // machine's state is settled, so a hook may raise flags or stop the link. A hook
  // that throws is a fault of the program: see kHookFaultsAbort.
  std::function<void()> onConnectionOK;              // the handshake was acknowledged
  std::function<void()> onDisplayDecoded;            // a display reply is in Shared::Display
  std::function<void(Request, Outcome)> onServed;    // a flag was lowered
  std::function<void(std::string)> onLinkError;      // port lost or write failed

  // Where a hook's fault is told in a release build, once per machine (the
  // platform routes it to qWarning); unset: one line on std::cerr.
  std::function<void(std::string_view)> onHookFault;

  // The text reported when writing a frame fails.
  static constexpr const char* kWriteFailedText = "Ecriture impossible sur le port de communication";
  // The text, followed by the reason, when a tick itself fails.
  static constexpr const char* kTickFailedText = "Erreur interne de la communication : ";

 private:
  struct Notice {
    enum Kind : std::uint8_t { Served, DisplayDecoded, ConnectionOK, LinkError } kind;
    Request request = Request::Display;
    Outcome outcome = Outcome::None;
    std::string text;
  };
  void runFrom(std::uint8_t state);
  bool send(Request r, std::uint8_t waitState);
  bool writeFrame(const std::string& frame);
  int waitStep(const detail::WaitRule& rule);  // state to continue at in this tick, or -1
  void handshakeWait();
  void cancelAll(Outcome outcome);
  void resetReceiver();
  void updateCommErrLamp();
  void lower(Request r, Outcome o);
  void notify(Notice n);
  void flush();
  void hookFault(std::string_view what);

  // Hooks run when the outermost call of the machine returns.
  class Depth {
   public:
    explicit Depth(PollMachine& m) : m_(m) { ++m_.depth_; }
    ~Depth() {
      if (--m_.depth_ == 0) m_.flush();
    }
    Depth(const Depth&) = delete;
    Depth& operator=(const Depth&) = delete;

   private:
    PollMachine& m_;
  };

  Shared& s_;
  LinkPort& port_;
  std::string modemLine_;
  bool txActive_ = false;
  std::optional<bool> commError_;
  bool solarPumpOn_ = false;
  bool lastSentValid_ = false;
  bool abandoned_ = false;  // the try in flight was withdrawn by its asker
  Request lastSent_ = Request::Display;
  std::vector<Notice> notices_;
  int depth_ = 0;
  bool hookFaultTold_ = false;
};

}  // namespace tarn
