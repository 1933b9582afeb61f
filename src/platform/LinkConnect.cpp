#include "platform/LinkConnect.h"

#include <memory>

#include "platform/WaitLoop.h"
#include "platform/WaitPace.h"

namespace tarn {
namespace {

// How often the modem dialogue looks at its clock while nothing arrives, in
// ms (its waits are whole seconds).
constexpr int kModemPollMs = 10;

}  // namespace

HandshakeEnd RunHandshake(ConnectionLink& link, Shared& shared, const std::function<bool()>& abandoned,
                          int deadlineMs) {
  shared.Connected = 0;
  link.startHandshake();
  // The handshake ends in state 99 also when it succeeds: Connected first.
  WaitUntil([&] { return (abandoned && abandoned()) || shared.Connected == 1 || shared.CommState == kStateIdle; },
            deadlineMs);
  if (abandoned && abandoned()) {
    link.stopLink();  // no tick writes to the port once it is closed
    return HandshakeEnd::Abandoned;
  }
  if (shared.Connected == 1) return HandshakeEnd::Connected;
  if (shared.CommState != kStateIdle) link.stopLink();  // past the deadline: no handshake runs on
  return HandshakeEnd::NoAnswer;
}

ModemDialer::Result RunModemDialogue(ConnectionLink& link, Shared& shared, const std::function<bool()>& abandoned,
                                     const std::function<void(const std::string&)>& log, WaitPace* pace) {
  ModemDialer dialer(shared, link);
  std::unique_ptr<SteadyPace> own;
  if (pace == nullptr) {
    own = std::make_unique<SteadyPace>();
    pace = own.get();
  }
  auto now = [pace] { return pace->seconds(); };
  auto flush = [&] {
    if (shared.ModemLog.empty()) return;
    if (log) log(shared.ModemLog);
    shared.ModemLog.clear();
  };
  // The dialer's waits end by the clock too: the pace's tick wakes the wait loop.
  pace->start(kModemPollMs);
  dialer.start(now());
  WaitUntil([&] {
    flush();
    if (abandoned && abandoned()) return true;
    dialer.poll(now());
    return dialer.done();
  });
  pace->stop();
  flush();
  if (!dialer.done()) dialer.cancel();
  return dialer.result();
}

}  // namespace tarn
