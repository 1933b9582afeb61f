// Throughput of the frame receiver and the reply decoders: a stream of the
// replies a polling session brings (display, measured values, identification,
// events, generation 2 history pages, data-flash blocks), fed byte by byte the
// way the serial port hands them over; every complete frame is checked and
// decoded. The line carries 1,920 bytes/s; the target is 10,000 times that.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "link/Frame.h"
#include "link/Replies.h"
#include "link/Shared.h"

namespace {

using tarn::Shared;

std::string Reply(std::uint8_t letter, std::size_t dataBytes, std::uint8_t seed) {
  std::vector<std::uint8_t> bytes = {0x2B, 0x67, letter};
  for (std::size_t i = 0; i < dataBytes; ++i) bytes.push_back(static_cast<std::uint8_t>(seed + i * 13));
  unsigned sum = 0;
  for (std::uint8_t b : bytes) sum += b;
  bytes.push_back(static_cast<std::uint8_t>((256 - sum % 256) % 256));
  std::string frame = ";";
  for (std::uint8_t b : bytes) frame += tarn::Hex2(b);
  return frame + "\r\r";
}

std::string SessionStream() {
  std::string s;
  for (int round = 0; round < 8; ++round) {
    const auto seed = static_cast<std::uint8_t>(round * 31);
    s += Reply('S', 35, seed);   // display
    s += Reply('V', 17, seed);   // measured values, generation 2
    s += Reply('L', 180, seed);  // history page, generation 2
    s += Reply('E', 23, seed);   // event
    s += Reply('I', 5, seed);    // identification
    s += Reply('F', 161, seed);  // data flash, 160 bytes
    s += "\r\n";                 // noise between frames
  }
  return s;
}

bool Decode(Shared& s) {
  const std::uint8_t letter = s.RxBuf[2];
  if (!tarn::IsReplyTo(s, letter)) {
    s.FrameReady = false;
    return false;
  }
  switch (letter) {
    case 'S': tarn::DecodeDisplayFrame(s); break;
    case 'V': tarn::ParseMeasureReply(s); break;
    case 'L': tarn::ParseLogPageReply(s); break;
    case 'E': tarn::ParseEventReply(s); break;
    case 'I': tarn::ParseInfoReply(s); break;
    case 'F': tarn::CopyFlashReply(s, 160); break;
    default: s.FrameReady = false; return false;
  }
  return true;
}

void BM_ReceiveAndDecode(benchmark::State& state) {
  const std::string stream = SessionStream();
  Shared s;
  s.ControllerVersion = 2;
  std::size_t frames = 0;
  for (auto _ : state) {
    for (char c : stream) {
      tarn::ReceiveChar(s, static_cast<std::uint8_t>(c));
      if (s.FrameReady) {
        if (Decode(s)) ++frames;
      }
    }
    benchmark::DoNotOptimize(s.Measured);
    benchmark::DoNotOptimize(s.LogSamples);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
  state.counters["line_multiple"] = benchmark::Counter(
      static_cast<double>(state.iterations() * stream.size()) / 1920.0, benchmark::Counter::kIsRate);
  // Replies taken per pass over the stream (48 when every frame checks out).
  state.counters["taken_per_pass"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ReceiveAndDecode);

}  // namespace
