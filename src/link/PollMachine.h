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

// Lamp colours, 0x00BBGGRR.
inline constexpr std::uint32_t kLampGreenOn = 0x00C000;    // red 0, green 192, blue 0
inline constexpr std::uint32_t kLampGreenOff = 0x004000;   // red 0, green 64, blue 0
inline constexpr std::uint32_t kLampRedOn = 0x0000FF;      // red 255
inline constexpr std::uint32_t kLampRedOff = 0x000040;     // red 64
inline constexpr std::uint32_t kLampCommErrDesign = 0xC0E0FF;  // before the first tick

// Timing of the machine, in ticks of 25 ms.
inline constexpr std::uint8_t kTryTicks = 15;        // a reply not complete after 16 ticks is late
inline constexpr std::uint8_t kEraseTryTicks = 150;  // the erase waits 151 ticks
inline constexpr std::uint8_t kTries = 3;
inline constexpr std::uint8_t kHandshakeTries = 30;
inline constexpr std::uint8_t kEraseTries = 1;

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
  void startPolling();    // CommState = 2
  void stop();            // cancels what is pending, CommState = 99, Connected = 0
  // The port vanished or a write failed: the link goes to its error state
  // (pending requests cancelled, CommState 99, Connected 0, CommError 255) and
  // onLinkError is called once, until the link is started again.
  void portLost(std::string_view why);
  bool linkFailed() const { return s_.LinkFailed; }

  std::uint32_t txLampColour() const { return txLamp_; }
  std::uint32_t commErrLampColour() const { return commErrLamp_; }
  std::uint32_t familyLampColour() const { return familyLamp_; }
  const std::string& modemLine() const { return modemLine_; }

  // Hooks, all optional; called at the end of the call that caused them, once the
  // machine's state is settled, so a hook may raise flags or stop the link. A hook
  // that throws is ignored.
  std::function<void()> onConnectionOK;              // the handshake was acknowledged
  std::function<void()> onDisplayDecoded;            // a display reply is in Shared::Display
  std::function<void(Request, Outcome)> onServed;    // a flag was lowered
  std::function<void(std::string)> onLinkError;      // port lost or write failed

  // The text reported when writing a frame fails.
  static constexpr const char* kWriteFailedText = "Ecriture impossible sur le port de communication";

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
  std::uint32_t txLamp_ = kLampGreenOff;
  std::uint32_t commErrLamp_ = kLampCommErrDesign;
  std::uint32_t familyLamp_ = kLampGreenOff;
  bool lastSentValid_ = false;
  Request lastSent_ = Request::Display;
  std::vector<Notice> notices_;
  int depth_ = 0;
};

}  // namespace tarn
