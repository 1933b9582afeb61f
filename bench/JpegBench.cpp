// SaveJpegFile on a full-HD capture against libjpeg-turbo called directly on the
// same pixels, both writing the same durable file in the same folder at quality
// 98: a temporary beside the target, fsync, rename, fsync of the folder. The
// ratio is the save's own overhead (the encoder interface, the kept times); the
// target is at most 1.15 times the direct call.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <jpeglib.h>

#include <fcntl.h>
#include <unistd.h>

#include "pdf/DIBSection.h"
#include "pdf/IntelJPEGLibrary.h"

namespace {

namespace fs = std::filesystem;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kQuality = 98;

// Something like the monthly chart: white ground, a grey grid and five curves.
const tarn::cDIBSection& Capture() {
  static tarn::cDIBSection dib = [] {
    tarn::cDIBSection d;
    d.Create(kWidth, kHeight);
    const int stride = d.BytesPerScanLine();
    std::uint8_t* bits = d.DIBSectionBitsPtr();
    for (int row = 0; row < kHeight; ++row)
      for (int x = 0; x < kWidth; ++x) {
        std::uint8_t* p = bits + row * stride + x * 3;
        const bool grid = x % 80 == 0 || row % 60 == 0;
        p[0] = p[1] = p[2] = grid ? 192 : 255;
      }
    const std::uint8_t colours[5][3] = {{0, 0, 255}, {0, 160, 0}, {255, 0, 0}, {0, 128, 255}, {128, 0, 128}};
    for (int c = 0; c < 5; ++c)
      for (int x = 0; x < kWidth; ++x) {
        const double v = std::sin(x / (90.0 + 17 * c) + c) * 300 + kHeight / 2.0 + c * 40;
        for (int t = -1; t <= 1; ++t) {
          const int row = static_cast<int>(v) + t;
          if (row < 0 || row >= kHeight) continue;
          std::uint8_t* p = bits + row * stride + x * 3;
          p[0] = colours[c][0];
          p[1] = colours[c][1];
          p[2] = colours[c][2];
        }
      }
    return d;
  }();
  return dib;
}

const fs::path& Folder() {
  static const fs::path folder = [] {
    std::string pattern = (fs::temp_directory_path() / "tarn-bench-jpeg-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    std::atexit([] { std::error_code ec; fs::remove_all(Folder(), ec); });
    return fs::path(pattern);
  }();
  return folder;
}

void BM_SaveJpegFile(benchmark::State& state) {
  const tarn::cDIBSection& dib = Capture();
  const fs::path file = Folder() / "tmp.jpg";
  for (auto _ : state) benchmark::DoNotOptimize(tarn::mIntelJPEGLibrary::SaveJpegFile(dib, file, kQuality));
  state.counters["bytes"] = static_cast<double>(fs::file_size(file));
}

// What a caller of libjpeg-turbo would write by hand for a file that survives a
// power cut: an exclusive temporary, compress, flush, fsync, rename, fsync of
// the folder.
void BM_DirectLibjpeg(benchmark::State& state) {
  const tarn::cDIBSection& dib = Capture();
  const fs::path file = Folder() / "direct.jpg";
  const fs::path temporary = Folder() / ".direct.jpg.tmp";
  const int stride = dib.BytesPerScanLine();
  const std::uint8_t* top = dib.DIBSectionBitsPtr() + static_cast<std::ptrdiff_t>(kHeight - 1) * stride;
  for (auto _ : state) {
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      state.SkipWithError("cannot create the temporary");
      break;
    }
    std::FILE* out = ::fdopen(fd, "wb");
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, out);
    c.image_width = kWidth;
    c.image_height = kHeight;
    c.input_components = 3;
    c.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, kQuality, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
      JSAMPROW row = const_cast<JSAMPROW>(top - static_cast<std::ptrdiff_t>(c.next_scanline) * stride);
      jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fflush(out);
    ::fsync(fd);
    std::fclose(out);
    ::rename(temporary.c_str(), file.c_str());
    const int dir = ::open(Folder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::fsync(dir);
    ::close(dir);
  }
  state.counters["bytes"] = static_cast<double>(fs::file_size(file));
}

BENCHMARK(BM_DirectLibjpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveJpegFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
