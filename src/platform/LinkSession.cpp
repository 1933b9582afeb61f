/*
 * Connects a serial port, or a test's frame port, to the poll machine and drives the machine from
 * three Qt timers. Bytes read from the port go to the machine; the frames the machine writes pass
 * through FrameWriter, which shows them to the tap and marks a frame on the line before writing.
 * Every open, close, start and tick ends in update(), which derives the LinkState from the port
 * and the Shared fields Connected, CommState and LinkFailed, and emits stateChanged only on a
 * change unless forced. A link error closes the port one event-loop pass later, outside the tick
 * that found it.
 */
#include "platform/LinkSession.h"

#include <QPointer>
#include <QTimer>

#include "platform/PortCatalog.h"

namespace tarn {

// The frame counts as on the line even when the write fails; onServed clears the mark once its
// request is served. With a frame port set, the write fails while that port counts as closed.
bool LinkSession::FrameWriter::write(std::string_view bytes) {
  if (session->tap_) session->tap_(bytes);
  session->frameOnLine_ = true;
  if (session->framePort_ != nullptr) return session->framePortOpen_ && session->framePort_->write(bytes);
  return session->port_.write(bytes);
}

LinkSession::LinkSession(Shared& shared, const PortCatalog* catalog, QObject* parent)
    : QObject(parent), shared_(shared), catalog_(catalog), machine_(shared_, writer_), events_(this) {
  setObjectName(QStringLiteral("LinkSession"));
  // writer_ is handed to machine_ in the initializer list, but its session pointer stays null
  // until here.
  writer_.session = this;
  port_.onBytes = [this](std::string_view bytes) { machine_.onBytes(bytes); };
  port_.onLost = [this](const QString& why) { machine_.portLost(why.toStdString()); };
  machine_.onConnectionOK = [this] { update(); };
  machine_.onDisplayDecoded = [this] { emit displayDecoded(); };
  // frameOnLine_ is cleared before the request is reported, so in idle-ticks mode the next poll
  // tick already runs at once.
  machine_.onServed = [this, served = events_.hook()](Request r, Outcome o) {
    frameOnLine_ = false;
    served(r, o);
  };
  machine_.onLinkError = [this](const std::string& why) { reportLinkError(why); };
  events_.setLinkLive([this] { return serving(); });
  events_.setWithdraw([this](Request r) { machine_.withdraw(r); });
  machine_.onHookFault = [](std::string_view what) { qWarning("%.*s", static_cast<int>(what.size()), what.data()); };

  // Makes a child timer of this object. A follower's timeout is dropped while followPollTick_ is
  // on, because followingTick() calls the same slot from the poll tick then.
  auto timer = [this](const char* name, int ms, void (LinkSession::*slot)(), bool follower) {
    auto* t = new QTimer(this);
    t->setObjectName(QString::fromLatin1(name));
    t->setInterval(ms);
    connect(t, &QTimer::timeout, this, [this, slot, follower] {
      // A follower's own timeout counts only while it does not follow the poll tick.
      if (!follower || !followPollTick_) (this->*slot)();
    });
    return t;
  };
  tmrComm_ = timer("tmrComm", kCommPeriodMs, &LinkSession::tick, false);
  tmrLedTx_ = timer("tmrLedTx", kLedTxPeriodMs, &LinkSession::ledTick, true);
  tmrRefreshDisplay_ = timer("tmrRefreshDisplay", kRefreshDisplayPeriodMs, &LinkSession::displayTick, true);
  // The lamp and display timers keep step with the poll tick (all precise,
  // started together, again on the first pass of the event loop), so their
  // ticks fall in the poll tick's wake-up instead of waking the program on
  // their own. The display timer, switched around a download, runs at its
  // own pace from then on.
  for (QTimer* t : {tmrComm_, tmrLedTx_, tmrRefreshDisplay_}) {
    t->setTimerType(Qt::PreciseTimer);
    t->start();
  }
  QTimer::singleShot(0, this, [this] { startTimersTogether(); });
}

void LinkSession::startTimersTogether() {
  // The display timer's state is read before the restart, so one switched off before the first
  // pass stays off.
  const bool display = tmrRefreshDisplay_->isActive();
  tmrComm_->start();
  tmrLedTx_->start();
  if (display) tmrRefreshDisplay_->start();
}

LinkSession::~LinkSession() {
  // The machine's hooks reach this object; none may run once it goes.
  machine_.onConnectionOK = nullptr;
  machine_.onDisplayDecoded = nullptr;
  machine_.onServed = nullptr;
  machine_.onLinkError = nullptr;
  // The port's callbacks are cleared before the close, so nothing the close brings about reaches
  // the machine.
  port_.onBytes = nullptr;
  port_.onLost = nullptr;
  port_.close();
}

bool LinkSession::openPort(std::uint8_t comNumber, int& errorNumber, std::string& errorText) {
  if (isPortOpen()) closePort();
  // With a frame port set, no device opens: the frame port just counts as open again.
  if (framePort_ != nullptr) {
    framePortOpen_ = true;
    update();
    return true;
  }
  // Without a catalogue the error is kErrorMissing with its own text; otherwise it is the port's
  // own number and text. update() runs on both paths, since closing an open port may already have
  // changed the state.
  if (catalog_ == nullptr || !catalog_->open(port_, comNumber)) {
    errorNumber = catalog_ == nullptr ? SerialPort::kErrorMissing : port_.errorNumber();
    errorText = catalog_ == nullptr ? std::string("no port catalogue") : port_.errorText().toStdString();
    update();
    return false;
  }
  update();
  return true;
}

bool LinkSession::openDevice(const QString& device, const QString& name) {
  if (isPortOpen()) closePort();
  const bool ok = port_.open(device, name);
  update();
  return ok;
}

void LinkSession::closePort() {
  machine_.stop();
  if (framePort_ != nullptr) framePortOpen_ = false;
  port_.close();
  update();
}

bool LinkSession::isPortOpen() const { return framePort_ != nullptr ? framePortOpen_ : port_.isOpen(); }

// Unlike FrameWriter, this write neither reaches the tap nor marks a frame on the line.
bool LinkSession::write(std::string_view bytes) {
  if (framePort_ != nullptr) return framePortOpen_ && framePort_->write(bytes);
  return port_.write(bytes);
}

void LinkSession::startHandshake() {
  machine_.startHandshake();
  update();
}

void LinkSession::startPolling() {
  machine_.startPolling();
  update();
}

void LinkSession::stopLink() {
  machine_.stop();
  update();
}

void LinkSession::stop() {
  machine_.stop();  // cancels whatever is pending: nothing reaches the next controller
  if (framePort_ != nullptr) framePortOpen_ = false;
  port_.close();
  // Forced, so Closed is emitted even when the state already stood at Closed.
  update(true);
}

bool LinkSession::serving() const {
  // The handshake's CommState 0 or 1 counts as serving; kStateIdle does not.
  return isPortOpen() && !shared_.LinkFailed && shared_.CommState != kStateIdle;
}

bool LinkSession::polling() const { return serving() && shared_.CommState >= 2; }

void LinkSession::setFramePort(LinkPort* port) {
  framePort_ = port;
  // A port that is set counts as open at once; with nullptr the flag drops and isPortOpen() falls
  // back to the serial port.
  framePortOpen_ = port != nullptr;
  update();
}

void LinkSession::setCommPeriodMs(int ms) { tmrComm_->setInterval(ms); }

void LinkSession::setIdleTicksAtOnce(bool on) {
  idleTicksAtOnce_ = on;
  // Switching the mode on changes nothing until the next tick sets the interval.
  if (!on) tmrComm_->setInterval(kCommPeriodMs);
}

bool LinkSession::displayTimerActive() const { return tmrRefreshDisplay_->isActive(); }

void LinkSession::setDisplayTimerActive(bool on) {
  displayCount_ = 0;  // its first tick a whole period after the start, as the timer's
  if (on) {
    tmrRefreshDisplay_->start();
  } else {
    tmrRefreshDisplay_->stop();
  }
}

void LinkSession::setTimersFollowPollTick(bool on) {
  followPollTick_ = on;
  // Both counts restart, so the first followed lamp tick comes two poll ticks after the switch and
  // the display tick twenty.
  ledCount_ = 0;
  displayCount_ = 0;
}

void LinkSession::followingTick() {
  // With 50 / 25 = 2 and 500 / 25 = 20, the lamp ticks on every 2nd poll tick and the display on
  // every 20th. The display count does not advance while its timer is stopped.
  constexpr int kLedTicks = kLedTxPeriodMs / kCommPeriodMs;
  constexpr int kDisplayTicks = kRefreshDisplayPeriodMs / kCommPeriodMs;
  static_assert(kLedTicks * kCommPeriodMs == kLedTxPeriodMs &&
                    kDisplayTicks * kCommPeriodMs == kRefreshDisplayPeriodMs,
                "the lamp and display periods are whole poll ticks");
  if (++ledCount_ >= kLedTicks) {
    ledCount_ = 0;
    ledTick();
  }
  if (!tmrRefreshDisplay_->isActive()) return;
  if (++displayCount_ >= kDisplayTicks) {
    displayCount_ = 0;
    displayTick();
  }
}

bool LinkSession::txActive() const { return machine_.txActive(); }
std::optional<bool> LinkSession::commError() const { return machine_.commError(); }
bool LinkSession::solarPumpOn() const { return machine_.solarPumpOn(); }

// Connected is checked first, because a successful handshake also leaves CommState at kStateIdle.
// Then CommState 0 or 1 gives Handshake, idle or LinkFailed gives Open, and any other state is
// polling without a handshake.
void LinkSession::update(bool always) {
  LinkState now = LinkState::Closed;
  if (isPortOpen()) {
    if (shared_.Connected == 1) {
      now = LinkState::Connected;
    } else if (shared_.CommState == 0 || shared_.CommState == 1) {
      now = LinkState::Handshake;
    } else if (shared_.CommState == kStateIdle || shared_.LinkFailed) {
      now = LinkState::Open;
    } else {
      now = LinkState::Polling;
    }
  }
  if (now == state_ && !always) return;
  state_ = now;
  emit stateChanged(now);
}

void LinkSession::reportLinkError(const std::string& why) {
  // Outside the tick that found it; the machine is idle already.
  QTimer::singleShot(0, this, [this, why = QString::fromStdString(why)] {
    if (framePort_ != nullptr) framePortOpen_ = false;
    port_.close();
    update(true);
    emit linkError(why);
  });
}

void LinkSession::lampsMayHaveChanged() {
  // Compared with what was last emitted. commError starts unset on both sides, so its first value
  // emits lampsChanged once.
  if (machine_.txActive() == shownTx_ && machine_.commError() == shownCommError_ &&
      machine_.solarPumpOn() == shownSolarPump_) {
    return;
  }
  shownTx_ = machine_.txActive();
  shownCommError_ = machine_.commError();
  shownSolarPump_ = machine_.solarPumpOn();
  emit lampsChanged();
}

void LinkSession::tick() {
  machine_.tick();
  // The interval is set after the machine's tick has written or served: 25 ms while a frame awaits
  // its reply, 0 otherwise.
  if (idleTicksAtOnce_) tmrComm_->setInterval(frameOnLine_ ? kCommPeriodMs : 0);
  update();
  lampsMayHaveChanged();
  // The lamp and display ticks of the same moment, before the tick is
  // reported over, as their timers fire in the poll tick's wake-up.
  if (followPollTick_) followingTick();
  emit ticked();
}

void LinkSession::ledTick() {
  machine_.ledTick();
  lampsMayHaveChanged();
  emit ledTicked();
}

void LinkSession::displayTick() {
  machine_.displayTick();
  lampsMayHaveChanged();
  emit displayTicked();
}

}  // namespace tarn
