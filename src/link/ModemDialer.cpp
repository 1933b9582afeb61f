#include "link/ModemDialer.h"

#include "link/Modem.h"

namespace tarn {


ModemDialer::ModemDialer(Shared& shared, ConnectionLink& link) : shared_(shared), link_(link) {}

void ModemDialer::start(double now) {
  if (step_ != Step::Idle) return;
  shared_.DialogResult = false;
  // The number goes into a command line: anything but digits and dial
  // characters could end it and start another command.
  if (!IsDialableNumber(shared_.PhoneNumber)) {
    finish(Result::ModemFailed);
    return;
  }
  send(Step::At, "AT\r", kModemAtWait, now);
}

void ModemDialer::send(Step step, const std::string& command, int waitSeconds, double now) {
  // Answers of an earlier step or attempt never count for this one.
  shared_.ModemOK = false;
  shared_.ModemError = false;
  shared_.ModemConnect = false;
  step_ = step;
  if (!link_.write(command)) {
    finish(Result::ModemFailed);
    return;
  }
  deadline_ = now + waitSeconds;
}

void ModemDialer::poll(double now) {
  switch (step_) {
    case Step::At:
    case Step::AtX0:
    case Step::Dial: {
      // A wait ends on any answer flag or when its time is up; "RING" and the
      // modem's echo of the command set no flag.
      const bool answered = shared_.ModemOK || shared_.ModemError || shared_.ModemConnect;
      if (!answered && now < deadline_) return;
      if (step_ == Step::At) {
        if (shared_.ModemOK) {
          send(Step::AtX0, "ATX0\r", kModemAtX0Wait, now);
        } else {
          finish(Result::ModemFailed);
        }
      } else if (step_ == Step::AtX0) {
        if (shared_.ModemOK) {
          send(Step::Dial, "ATDT" + shared_.PhoneNumber + "\r", kModemDialWait, now);
        } else {
          finish(Result::ModemFailed);
        }
      } else if (shared_.ModemConnect) {
        shared_.ModemConnect = false;
        shared_.ModemPhase = ModemPhase::Frames;  // from now on bytes go to the frame receiver
        step_ = Step::Handshake;
        link_.startHandshake();
      } else {
        finish(Result::ModemFailed);  // "ERROR", an "OK" to the dial, or no answer
      }
      return;
    }
    case Step::Handshake:
      // The handshake ends in state 99 also when it succeeds: look at
      // Connected first.
      if (shared_.Connected == 1) {
        link_.startPolling();
        shared_.DialogResult = true;
        finish(Result::Connected);
      } else if (shared_.CommState == kStateIdle) {
        finish(Result::HandshakeFailed);
      }
      return;
    case Step::Idle:
    case Step::Done:
      return;
  }
}

void ModemDialer::cancel() {
  if (step_ == Step::Done) return;
  if (step_ == Step::Handshake) link_.stopLink();
  finish(Result::Cancelled);
}

void ModemDialer::finish(Result result) {
  step_ = Step::Done;
  result_ = result;
  shared_.DialogResult = result == Result::Connected;
}

}  // namespace tarn
