#pragma once
// A simulated board in the test's own process, on the program's link session:
// the session's frames go to the board (its frame port), the board's replies
// come back as received bytes after each poll tick, and the board's clock is
// virtual, 25 ms a tick; the session's 50 ms lamp and 500 ms display ticks
// follow the same clock (every 2nd and 20th tick). The session ticks on every
// pass of the event loop, so the real poll machine, frame receiver, reply
// decoders, request waits and the windows' download logic all run, without a
// pseudo-terminal and without waiting for the wall clock.

#include <QObject>
#include <cstdint>
#include <functional>
#include <string_view>

#include "Board.h"
#include "link/PollMachine.h"
#include "platform/LinkSession.h"

namespace tarn::sim {

class SessionBoard : public LinkPort {
 public:
  static constexpr int kTickMs = LinkSession::kCommPeriodMs;

  // From now on the session talks to this board. `hangupAtMs`: virtual time
  // at which the line is lost, as a pseudo-terminal's hang-up is (-1 never).
  SessionBoard(LinkSession& session, BoardConfig config, std::int64_t hangupAtMs = -1);
  // The session gets its serial port, its 25 ms tick and its own lamp and display timers back.
  ~SessionBoard() override;
  SessionBoard(const SessionBoard&) = delete;
  SessionBoard& operator=(const SessionBoard&) = delete;

  bool write(std::string_view bytes) override;  // the panel's characters, to the board

  Board& board() { return board_; }
  std::int64_t nowMs() const { return now_; }  // virtual time since the start
  bool hungUp() const { return hungUp_; }

  // The text of the lost line, as the serial port reports a hang-up (in the
  // panel's language: it reaches the panel's box).
  static constexpr const char* kHangupText =
      "Le port s\u00E9rie (carte simul\u00E9e) ne r\u00E9pond plus : appareil d\u00E9branch\u00E9 ou hors service";

 private:
  void afterTick();

  LinkSession& session_;
  std::int64_t now_ = 0;
  std::int64_t hangupAt_;
  bool hungUp_ = false;
  Board board_;
  QObject context_;  // ends the tick connection with this object
};

// Runs the event loop until `done` holds after a tick of `session`, or
// `maxTicks` ticks have run. Returns done().
bool RunTicks(LinkSession& session, const std::function<bool()>& done, int maxTicks);

}  // namespace tarn::sim
