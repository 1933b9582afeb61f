#pragma once
// A board in the test's own process, for the download tests: the real poll
// machine writes its frames here, the simulator's board model answers them,
// and ask() ticks the machine until the request is served, without a clock
// or an event loop. Every request frame is kept, so a test reads the trace of
// what went on the wire; `drop` makes the board leave chosen requests
// unanswered (the machine then fails them after its three tries).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Board.h"
#include "BoardCodec.h"
#include "link/PollMachine.h"
#include "link/Shared.h"

namespace tarn::test {

// The parameter of a request as the board read it (16-bit big-endian data).
inline int RequestValue(const sim::RequestFrame& f) {
  return f.data.size() >= 2 ? static_cast<std::int16_t>(f.data[0] << 8 | f.data[1]) : -1;
}

class BoardRig : public LinkPort {
 public:
  explicit BoardRig(Shared& s, sim::BoardConfig config = {})
      : shared(s), board(config, [] { return std::int64_t{0}; }), machine(s, *this) {
    s.UseLRC = 1;
    s.LinkMode = tarn::LinkMode::Direct;  // a direct line: received characters go to the frame receiver
    s.ControllerAddress = config.number;
    s.ControllerVersion = static_cast<std::int16_t>(config.generation);
    machine.onServed = [this](Request r, Outcome o) {
      if (r == asked_) {
        served_ = true;
        outcome_ = o;
      }
    };
    machine.startPolling();
  }

  bool write(std::string_view bytes) override {
    for (char c : bytes) {
      auto f = reader_.feed(static_cast<std::uint8_t>(c));
      if (!f) continue;
      requests.push_back(*f);
      if (drop && drop(*f)) continue;
      if (auto a = board.answer(*f)) pending_ += *a;
    }
    return true;
  }

  // Raises the flag and ticks the machine until it is lowered; the reply of a
  // frame arrives before the next tick. `everyTick` runs before each tick.
  Outcome ask(Request r) {
    asked_ = r;
    served_ = false;
    outcome_ = Outcome::None;
    shared.outcome(r) = Outcome::None;
    shared.flag(r) = kPending;
    for (int t = 0; t < 2000 && !served_; ++t) {
      if (everyTick) everyTick();
      if (!pending_.empty()) {
        const std::string bytes = std::move(pending_);
        pending_.clear();
        machine.onBytes(bytes);
      }
      machine.tick();
      ++ticks;
    }
    ++asks;
    return served_ ? outcome_ : Outcome::None;
  }

  // One tick of the machine, with the reply of the last frame delivered first
  // (what a window test's timer runs).
  void pump() {
    if (!pending_.empty()) {
      const std::string bytes = std::move(pending_);
      pending_.clear();
      machine.onBytes(bytes);
    }
    machine.tick();
    ++ticks;
  }

  std::function<Outcome(Request)> asker() {
    return [this](Request r) { return ask(r); };
  }

  // The parameters of the requests of one letter, in order.
  std::vector<int> values(char letter) const {
    std::vector<int> out;
    for (const auto& f : requests)
      if (f.function == static_cast<std::uint8_t>(letter)) out.push_back(RequestValue(f));
    return out;
  }

  Shared& shared;
  sim::Board board;
  PollMachine machine;
  std::vector<sim::RequestFrame> requests;
  std::function<bool(const sim::RequestFrame&)> drop;
  std::function<void()> everyTick;
  int ticks = 0;
  int asks = 0;

 private:
  sim::RequestReader reader_;
  std::string pending_;
  Request asked_ = Request::Display;
  bool served_ = false;
  Outcome outcome_ = Outcome::None;
};

// The samples of one page of the board's model, decoded independently of the
// link's decoders (little-endian words in the layout of the generation).
inline std::vector<LogSample> ModelPage(const sim::Board& board, int firstSample, int generation) {
  const sim::Bytes d = board.logPageData(firstSample);
  std::vector<LogSample> out;
  std::size_t p = 0;
  auto word = [&] {
    const auto v = static_cast<std::int16_t>(d[p] | d[p + 1] << 8);
    p += 2;
    return v;
  };
  for (int k = 0; k < 10; ++k) {
    LogSample x;
    x.S1 = word();
    x.SP = word();
    x.S3 = word();
    x.S4 = word();
    x.S5 = word();
    x.Flow = word();
    if (generation >= 2) x.Consumption = word();
    x.Extra1 = d[p++];
    x.Extra2 = d[p++];
    x.Day = d[p++];
    ++p;
    out.push_back(x);
  }
  return out;
}

}  // namespace tarn::test
