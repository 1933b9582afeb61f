#pragma once
// The one link of the program: the serial port, the poll machine that writes
// every request frame, the three timers that run it (25 ms poll tick, 50 ms
// send lamp, 500 ms display refresh) and the request events its askers wait
// on. It opens the port (directly, or for the modem dialogue), runs the
// connect handshake, polls and stops, and reports every change of the link's
// state through one signal: the main window maps it to SetConnectionOK and
// SetNoConnection, so whatever closes the link (Stop, the registry, the number
// write, a lost port) leaves the window disconnected.
//
// Nothing else wires a port to a poll machine. Tests set a LinkPort of their
// own with setFramePort().

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "link/ConnectionLink.h"
#include "link/PollMachine.h"
#include "link/Shared.h"
#include "platform/RequestWaiter.h"
#include "platform/SerialPort.h"

class QTimer;

namespace tarn {

class PortCatalog;

enum class LinkState : std::uint8_t {
  Closed,     // no port open
  Open,       // a port open, the machine idle (modem dialogue, a failed handshake)
  Handshake,  // the connect handshake runs
  Connected,  // the controller acknowledged the handshake (polling once started)
  Polling,    // polling without a handshake (the number write)
};

class LinkSession : public QObject, public ConnectionLink {
  Q_OBJECT
 public:
  // Timer periods of the link, in milliseconds.
  static constexpr int kCommPeriodMs = 25;
  static constexpr int kLedTxPeriodMs = 50;
  static constexpr int kRefreshDisplayPeriodMs = 500;

  // `catalog` finds the device of COM n (openPort); without one only
  // openDevice() opens a port. The timers start at once and run as long as
  // the session lives.
  LinkSession(Shared& shared, const PortCatalog* catalog, QObject* parent = nullptr);
  ~LinkSession() override;

  // ConnectionLink: the registry and the modem dialogue.
  // Closes an open port first (the link goes Closed), then opens COM n.
  bool openPort(std::uint8_t comNumber, int& errorNumber, std::string& errorText) override;
  // Stops the machine (no tick writes to a closed port), then closes the port.
  void closePort() override;
  bool isPortOpen() const override;
  bool write(std::string_view bytes) override;  // the modem's AT commands
  void startHandshake() override;
  void startPolling() override;
  void stopLink() override;  // the machine idle, the port left open

  // Opens a device by its path (tools and tests); false: serialPort() says why.
  bool openDevice(const QString& device, const QString& name = {});
  // "&Stop": pending requests cancelled, the machine idle, the port closed.
  // Always reported as Closed, so the window is disconnected however it stood.
  void stop();

  LinkState state() const { return state_; }
  // True while a raised flag will be served: a port open, no link error, the
  // machine running (the handshake included: what is asked then is served
  // once polling starts, or ends Failed when the handshake gives up).
  bool serving() const;
  // True while requests are served: serving, past the handshake (CommState 2 or more).
  bool polling() const;

  // Frames go to `port` instead of the serial port, and the link counts as
  // open until closePort() (tests); nullptr gives the serial port back.
  void setFramePort(LinkPort* port);
  // Sees every frame the machine writes, before it goes out (tests, tools).
  void setFrameTap(std::function<void(std::string_view)> tap) { tap_ = std::move(tap); }

  // The poll tick's period, kCommPeriodMs unless set. A test that runs the
  // board in its own process on a virtual clock sets 0: a tick on every pass
  // of the event loop, without waiting for the wall clock.
  void setCommPeriodMs(int ms);

  // While on, the poll tick keeps kCommPeriodMs only while a frame waits for
  // its reply, so a try still gives the board its 16 ticks of 25 ms; from the
  // reply to the next frame nothing is on the line and the tick runs on every
  // pass of the event loop. The machine's counts stay the panel's; only the
  // idle ticks go fast. For a simulated board in another process (the tests
  // and benchmarks over a pseudo-terminal), never for a real board.
  void setIdleTicksAtOnce(bool on);

  // The display timer; the downloads switch it off around their windows.
  bool displayTimerActive() const;
  void setDisplayTimerActive(bool on);

  // While on, the send lamp's and the display's ticks come from the poll
  // tick instead of their own timers: every kLedTxPeriodMs / kCommPeriodMs
  // (2nd) and kRefreshDisplayPeriodMs / kCommPeriodMs (20th) tick after it,
  // the display's only while its timer is switched on. A board on a virtual
  // clock of one poll period a tick keeps all three in step, however fast
  // the event loop runs the ticks.
  void setTimersFollowPollTick(bool on);

  // What the lamps show (PollMachine says when): the send lamp, the
  // link-error lamp (unset until the first tick), the solar-pump lamp.
  bool txActive() const;
  std::optional<bool> commError() const;
  bool solarPumpOn() const;

  Shared& shared() { return shared_; }
  SerialPort& serialPort() { return port_; }
  PollMachine& machine() { return machine_; }
  RequestEvents& events() { return events_; }
  const PortCatalog* catalog() const { return catalog_; }

 signals:
  // The link's state changed (and after stop() and a link error, always).
  void stateChanged(tarn::LinkState state);
  // A display reply is in Shared::Display.
  void displayDecoded();
  // The port vanished or a write failed: reported once, after the tick that
  // found it, when the port is closed already.
  void linkError(const QString& why);
  // After each tick of the 25 ms, 50 ms and 500 ms timers.
  void ticked();
  void ledTicked();
  void displayTicked();
  // What a lamp shows changed (txActive, commError, solarPumpOn): the window
  // redraws its lamps on this, not on every tick.
  void lampsChanged();

 private:
  // Writes the machine's frames to the serial port or to the port set instead.
  struct FrameWriter : LinkPort {
    LinkSession* session = nullptr;
    bool write(std::string_view bytes) override;
  };
  void update(bool always = false);
  void lampsMayHaveChanged();
  void reportLinkError(const std::string& why);
  void tick();
  void ledTick();
  void displayTick();
  void startTimersTogether();  // the display timer only when it runs
  void followingTick();        // the lamp and display ticks a poll tick brings along

  Shared& shared_;
  const PortCatalog* catalog_;
  SerialPort port_;
  FrameWriter writer_;
  PollMachine machine_;
  RequestEvents events_;
  std::function<void(std::string_view)> tap_;
  LinkPort* framePort_ = nullptr;
  bool framePortOpen_ = false;
  LinkState state_ = LinkState::Closed;
  bool shownTx_ = false;
  std::optional<bool> shownCommError_;
  bool shownSolarPump_ = false;
  QTimer* tmrComm_ = nullptr;
  QTimer* tmrLedTx_ = nullptr;
  QTimer* tmrRefreshDisplay_ = nullptr;
  bool followPollTick_ = false;
  bool idleTicksAtOnce_ = false;
  bool frameOnLine_ = false;  // a frame written, its reply not yet served (setIdleTicksAtOnce)
  int ledCount_ = 0;      // poll ticks since the last lamp tick (followPollTick_)
  int displayCount_ = 0;  // poll ticks since the display timer started or ticked
};

}  // namespace tarn
