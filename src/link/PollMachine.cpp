#include "link/PollMachine.h"

#include <cstdlib>
#include <exception>
#include <iostream>
#include <utility>

#include "common/RunTimeErrors.h"
#include "link/Frame.h"
#include "link/Modem.h"
#include "link/Replies.h"

namespace tarn {

namespace detail {

// What a wait state does on a timeout, after the last failed try and after its
// reply. "Continues" means the code of that state runs at once, in the same tick;
// otherwise the state is set and runs on the next tick.
struct WaitRule {
  Request request;
  std::uint8_t sendState;     // the state that (re)sends the request
  std::uint8_t timeoutTicks;  // the try is late once CommTicks exceeds this
  std::uint8_t tries;
  bool retryAtOnce;           // resent in the tick that counts the timeout
  std::uint8_t failState;     // after the last failed try
  bool failContinues;
  std::uint8_t nextState;     // after the reply
  void (*decode)(Shared&);
};

}  // namespace detail

namespace {

using detail::WaitRule;

constexpr std::uint8_t kHandshakeSend = 0;
constexpr std::uint8_t kHandshakeWait = 1;
constexpr std::uint8_t kPollStart = 2;
constexpr std::uint8_t kErrorSet = 255;

// Longest modem answer line kept: only its first 7 characters are ever compared.
constexpr std::size_t kModemLineMax = 64;
// Modem text waiting for its pane: past twice this size only the newest
// kModemLogKept characters wait (the pane keeps no more of them anyway), so a
// modem that floods the line while the pane is not read costs bounded memory.
constexpr std::size_t kModemLogKept = 256 * 1024;

void CopyFlash(Shared& s) { CopyFlashReply(s, s.FlashCount); }

constexpr WaitRule kWaitRules[] = {
    //  request            send  late            tries        at once  fail  cont.  next  decoder
    {Request::Display,   2,  kTryTicks,      kTries,      false,   4,  true,   4,  DecodeDisplayFrame},
    {Request::Key,       4,  kTryTicks,      kTries,      true,    6,  false,  6,  nullptr},
    {Request::Level,     6,  kTryTicks,      kTries,      true,    6,  false,  2,  nullptr},
    {Request::Event,     8,  kTryTicks,      kTries,      false,   2,  true,  10,  ParseEventReply},
    {Request::LogPage,  10,  kTryTicks,      kTries,      false,  10,  true,  12,  ParseLogPageReply},
    {Request::DayTable, 12,  kTryTicks,      kTries,      false,  10,  true,  14,  ParseDayTableReply},
    {Request::Info,     14,  kTryTicks,      kTries,      false,  10,  true,  16,  ParseInfoReply},
    {Request::Measure,  16,  kTryTicks,      kTries,      false,  18,  false, 18,  ParseMeasureReply},
    {Request::Command,  18,  kTryTicks,      kTries,      false,  20,  false, 20,  nullptr},
    {Request::Address,  20,  kTryTicks,      kTries,      false,  22,  false, 22,  nullptr},
    {Request::Erase,    28,  kEraseTryTicks, kEraseTries, false,  30,  true,  30,  nullptr},
    {Request::FlashRead, 30, kTryTicks,      kTries,      false,   2,  true,   2,  CopyFlash},
};

const WaitRule* WaitRuleOf(std::uint8_t state) {
  for (const WaitRule& w : kWaitRules)
    if (w.sendState + 1 == state) return &w;
  return nullptr;
}

// The request a sending state serves.
bool SendingState(std::uint8_t state, Request& r) {
  for (const WaitRule& w : kWaitRules) {
    if (w.sendState == state) {
      r = w.request;
      return true;
    }
  }
  return false;
}

// Where a sending state goes when its flag is not pending. States 2..14 continue
// with the next request in the same tick; from 16 on each state takes one tick.
std::uint8_t WhenNotPending(std::uint8_t state) {
  switch (state) {
    case 20: return 22;
    case 22: return 24;
    case 24: return 28;
    case 28: return 30;
    case 30: return kPollStart;
    default: return static_cast<std::uint8_t>(state + 2);
  }
}

}  // namespace

PollMachine::PollMachine(Shared& shared, LinkPort& port) : s_(shared), port_(port) {}

void PollMachine::tick() {
  Depth depth(*this);
  try {
    runFrom(s_.CommState);
  } catch (const std::exception& e) {
    // Only an allocation can fail here: told once, as a failed link, in the
    // words of the general error box.
    portLost(std::string(kTickFailedText) + RunTimeErrorOf(e).text);
  } catch (...) {
    portLost(std::string(kTickFailedText) + "?");
  }
  updateCommErrLamp();
}

void PollMachine::runFrom(std::uint8_t state) {
  // Each pass runs the code of one state; a pass that continues at another
  // state loops. Every chain ends within one rotation.
  for (int pass = 0; pass < 64; ++pass) {
    Request r{};
    if (state == kHandshakeSend) {
      s_.TxLedFlag = true;
      lastSentValid_ = false;
      if (!writeFrame(BuildConnectRequest(s_))) return;
      s_.CommState = kHandshakeWait;
      s_.CommTicks = 0;
      return;
    }
    if (state == kHandshakeWait) {
      handshakeWait();
      return;
    }
    if (SendingState(state, r)) {
      if (s_.flag(r) == kPending) {
        send(r, static_cast<std::uint8_t>(state + 1));
        return;
      }
      if (state < 16) {
        state = WhenNotPending(state);
        continue;
      }
      s_.CommState = WhenNotPending(state);
      return;
    }
    if (state == 22 || state == 24) {  // pass-through states, no request
      s_.CommState = WhenNotPending(state);
      return;
    }
    if (const WaitRule* w = WaitRuleOf(state)) {
      const int next = waitStep(*w);
      if (next < 0) return;
      state = static_cast<std::uint8_t>(next);
      continue;
    }
    return;  // 99 and any other value: idle
  }
}

bool PollMachine::send(Request r, std::uint8_t waitState) {
  // A retry count belongs to the request it was counted for.
  if (!lastSentValid_ || lastSent_ != r) s_.CommRetries = 0;
  s_.TxLedFlag = true;
  const std::string frame = BuildRequest(s_, r);
  if (r == Request::FlashRead) s_.FrameReady = false;
  if (!writeFrame(frame)) return false;
  s_.CommState = waitState;
  s_.CommTicks = 0;
  if (r != Request::FlashRead) s_.FrameReady = false;
  lastSent_ = r;
  lastSentValid_ = true;
  return true;
}

bool PollMachine::writeFrame(const std::string& frame) {
  bool ok = false;
  try {
    ok = port_.write(frame);
  } catch (const std::exception&) {
    ok = false;
  }
  if (s_.LinkFailed) return false;  // the port reported its loss while writing
  if (!ok) {
    portLost(kWriteFailedText);
    return false;
  }
  return true;
}

int PollMachine::waitStep(const WaitRule& w) {
  if (s_.CommTicks < 255) ++s_.CommTicks;
  if (abandoned_) {
    // Its asker gave the request up: the line stays quiet until the reply or
    // the end of the try, and the reply is decoded into nothing, so a new ask
    // of that kind never takes the old frame's answer for its own.
    if (s_.CommTicks <= w.timeoutTicks && !s_.FrameReady) return -1;
    abandoned_ = false;
    s_.FrameReady = false;
    s_.CommRetries = 0;
    lastSentValid_ = false;
    s_.CommState = w.nextState;
    return -1;
  }
  bool failed = false;
  if (s_.CommTicks > w.timeoutTicks) {
    ++s_.CommRetries;
    if (s_.CommRetries < w.tries) {
      if (w.retryAtOnce) return w.sendState;
      s_.CommState = w.sendState;
    } else {
      s_.CommError = kErrorSet;
      s_.CommRetries = 0;
      if (w.failContinues) {
        lower(w.request, Outcome::Failed);
        return w.failState;
      }
      s_.flag(w.request) = kIdle;  // its outcome follows below
      failed = true;
      s_.CommState = w.failState;
    }
  }
  if (s_.FrameReady) {
    if (IsReplyTo(s_, RequestLetter(w.request))) {
      if (w.decode) w.decode(s_);
      s_.CommRetries = 0;
      s_.CommError = 0;
      s_.FrameReady = false;
      s_.CommState = w.nextState;
      lower(w.request, Outcome::Ok);
      if (w.request == Request::Display) notify({Notice::DisplayDecoded, w.request, Outcome::Ok, {}});
      return -1;
    }
    s_.FrameReady = false;  // not this request's reply: the try goes on
  }
  if (failed) lower(w.request, Outcome::Failed);
  return -1;
}

void PollMachine::handshakeWait() {
  if (s_.CommTicks < 255) ++s_.CommTicks;
  bool counted = false;  // at most one failed try per tick
  auto countTry = [&] {
    counted = true;
    ++s_.CommRetries;
    if (s_.CommRetries < kHandshakeTries) {
      s_.CommState = kHandshakeSend;
    } else {
      s_.CommError = kErrorSet;
      s_.CommRetries = 0;
      s_.CommState = kStateIdle;
      // Nothing will serve what was asked meanwhile: those waits end now.
      cancelAll(Outcome::Failed);
    }
  };
  if (s_.CommTicks > kTryTicks) countTry();
  if (!s_.FrameReady) return;
  if (IsReplyTo(s_, kLetterConnect)) {
    if (IsAckReply(s_)) {
      s_.CommState = kStateIdle;
      s_.Connected = 1;
      // One more connect frame, whose answer is never waited for.
      if (!writeFrame(BuildConnectRequest(s_))) return;
      s_.CommRetries = 0;
      s_.CommError = 0;
      notify({Notice::ConnectionOK, Request::Display, Outcome::None, {}});
    } else if (!counted) {
      countTry();
    }
  }
  s_.FrameReady = false;
}

void PollMachine::ledTick() {
  txActive_ = s_.TxLedFlag;
  s_.TxLedFlag = false;
}

void PollMachine::displayTick() {
  if (s_.DisplayRequest == kIdle) s_.DisplayRequest = kPending;
  if (s_.Info.InstallationFamily == kSolarPumpFamily) {
    // The solar-pump lamp blinks at 1 Hz while its panel bit is set.
    if (s_.Display.PanelLeds & 0x02)
      solarPumpOn_ = !solarPumpOn_;
    else
      solarPumpOn_ = false;
  }
}

void PollMachine::onBytes(std::string_view bytes) {
  for (char ch : bytes) {
    const auto c = static_cast<std::uint8_t>(ch);
    if (s_.LinkMode == LinkMode::Direct || (s_.LinkMode == LinkMode::Modem && s_.ModemPhase != ModemPhase::Text)) {
      ReceiveChar(s_, c);
    } else if (s_.LinkMode == LinkMode::Modem) {
      // AT dialogue: answer lines ended by CR, LF ignored, empty lines dropped.
      s_.ModemLog += ch;
      if (s_.ModemLog.size() > 2 * kModemLogKept) s_.ModemLog.erase(0, s_.ModemLog.size() - kModemLogKept);
      if (c == 10) continue;
      if (c == kCR) {
        if (!modemLine_.empty()) {
          ClassifyModemLine(s_, modemLine_);
          modemLine_.clear();
        }
      } else if (modemLine_.size() < kModemLineMax) {
        modemLine_ += ch;
      }
    }
    // LinkMode None (no connection yet): the characters are not read.
  }
}

void PollMachine::startHandshake() {
  Depth depth(*this);
  cancelAll(Outcome::Cancelled);
  s_.LinkFailed = false;
  s_.Connected = 0;
  s_.CommState = kHandshakeSend;
}

void PollMachine::startPolling() {
  s_.LinkFailed = false;
  // After a handshake the display is served first, whether or not the 500 ms
  // timer has raised it since the link opened.
  if (s_.Connected == 1 && s_.DisplayRequest != kPending) s_.DisplayRequest = kPending;
  abandoned_ = false;
  s_.CommState = kPollStart;
}

void PollMachine::withdraw(Request r) {
  Depth depth(*this);
  const WaitRule* w = WaitRuleOf(s_.CommState);
  if (w != nullptr && w->request == r) abandoned_ = true;  // its frame is out: the reply answers nobody
  if (s_.flag(r) > 254) lower(r, Outcome::Cancelled);
}

void PollMachine::stop() {
  Depth depth(*this);
  cancelAll(Outcome::Cancelled);
  modemLine_.clear();
  s_.CommState = kStateIdle;
  s_.Connected = 0;
}

void PollMachine::portLost(std::string_view why) {
  Depth depth(*this);
  if (s_.LinkFailed) return;  // reported once
  s_.LinkFailed = true;
  cancelAll(Outcome::Cancelled);
  s_.CommState = kStateIdle;
  s_.Connected = 0;
  s_.CommError = kErrorSet;
  updateCommErrLamp();
  notify({Notice::LinkError, Request::Display, Outcome::None, std::string(why)});
}

void PollMachine::cancelAll(Outcome outcome) {
  // The display request carries no action: it stays pending, so that it is the
  // first one served when polling starts again.
  for (std::size_t i = 0; i < kRequestCount; ++i) {
    const auto r = static_cast<Request>(i);
    if (r != Request::Display && s_.flag(r) > 254) lower(r, outcome);
  }
  s_.FrameReady = false;
  s_.CommRetries = 0;
  s_.CommTicks = 0;
  lastSentValid_ = false;
  abandoned_ = false;
  resetReceiver();
}

void PollMachine::resetReceiver() {
  s_.RxState = 2;  // waiting for the next ';'
  s_.RxCount = 0;
  s_.RxHighNibble = 1;
  s_.RxDigits = 0;
}

void PollMachine::updateCommErrLamp() {
  commError_ = s_.CommError == kErrorSet;
}

void PollMachine::lower(Request r, Outcome o) {
  s_.flag(r) = kIdle;
  s_.outcome(r) = o;
  notify({Notice::Served, r, o, {}});
}

void PollMachine::notify(Notice n) { notices_.push_back(std::move(n)); }

void PollMachine::hookFault(std::string_view what) {
  if (kHookFaultsAbort) {
    std::cerr << "tarnscope: a hook of the poll machine threw: " << what << std::endl;
    std::abort();
  }
  if (hookFaultTold_) return;  // the poll loop goes on; one report is enough
  hookFaultTold_ = true;
  const std::string text = "a hook of the poll machine threw: " + std::string(what);
  if (onHookFault) {
    onHookFault(text);
  } else {
    std::cerr << "tarnscope: " << text << std::endl;
  }
}

void PollMachine::flush() {
  while (!notices_.empty()) {
    std::vector<Notice> batch;
    batch.swap(notices_);
    for (Notice& n : batch) {
      try {
        switch (n.kind) {
          case Notice::Served:
            if (onServed) onServed(n.request, n.outcome);
            break;
          case Notice::DisplayDecoded:
            if (onDisplayDecoded) onDisplayDecoded();
            break;
          case Notice::ConnectionOK:
            if (onConnectionOK) onConnectionOK();
            break;
          case Notice::LinkError:
            if (onLinkError) onLinkError(n.text);
            break;
        }
      } catch (const std::exception& e) {
        hookFault(e.what());
      } catch (...) {
        hookFault("unknown exception");
      }
    }
  }
}

}  // namespace tarn
