#include "SessionBoard.h"

#include <QEventLoop>
#include <string>

namespace tarn::sim {

SessionBoard::SessionBoard(LinkSession& session, BoardConfig config, std::int64_t hangupAtMs)
    : session_(session), hangupAt_(hangupAtMs), board_(config, [this] { return now_; }) {
  QObject::connect(&session_, &LinkSession::ticked, &context_, [this] { afterTick(); });
  session_.setFramePort(this);
  session_.setCommPeriodMs(0);
  session_.setTimersFollowPollTick(true);  // the lamp and display on the same virtual clock
}

SessionBoard::~SessionBoard() {
  session_.setFramePort(nullptr);
  session_.setCommPeriodMs(LinkSession::kCommPeriodMs);
  session_.setTimersFollowPollTick(false);
}

bool SessionBoard::write(std::string_view bytes) {
  if (!hungUp_) board_.receive(bytes);
  return true;
}

void SessionBoard::afterTick() {
  now_ += kTickMs;
  if (hungUp_) return;
  if (hangupAt_ >= 0 && now_ >= hangupAt_) {
    hungUp_ = true;
    session_.machine().portLost(kHangupText);
    return;
  }
  // What the board has sent by now arrives before the next tick, as the
  // serial port hands received characters on between two ticks.
  const std::string reply = board_.takeOutput();
  if (!reply.empty()) session_.machine().onBytes(reply);
}

bool RunTicks(LinkSession& session, const std::function<bool()>& done, int maxTicks) {
  if (done()) return true;
  QEventLoop loop;
  int ran = 0;
  QObject::connect(&session, &LinkSession::ticked, &loop, [&] {
    if (++ran >= maxTicks || done()) loop.quit();
  });
  loop.exec();
  return done();
}

}  // namespace tarn::sim
