/*
 * Tests SaveJpegFile, which encodes a cDIBSection as a JPEG file at a given path. Results are
 * decoded with libjpeg to check orientation, colour, size, filler bytes and the effect of quality.
 * File-level checks cover the mode of a new file and the mode and times kept on replace. They also
 * check that no temporary file is left, that a symbolic link at the name is replaced, and that two
 * nested saves end in one whole picture. Failures must leave an old file as it was and raise
 * JpegSaveError, or filesystem_error where the old file is read-only. An encoder factory lets
 * tests inject FakeEncoder or a wrapper around LibJpegEncoder. Cases that depend on permissions or
 * file-size limits run in a forked child process.
 */
#include "pdf/IntelJPEGLibrary.h"

#include "pdf/DIBSection.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <jerror.h>
#include <jpeglib.h>

namespace tarn {
namespace {

namespace fs = std::filesystem;
using mIntelJPEGLibrary::SaveJpegFile;

// ---------------------------------------------------------------- helpers

struct Decoded {
  int width = 0;
  int height = 0;
  int components = 0;
  std::vector<std::uint8_t> rgb;  // top-down, 3 bytes per pixel
  bool ok = false;
  // Pixels are indexed (y * width + x) * 3, with y counted from the top.
  int r(int x, int y) const { return rgb[static_cast<std::size_t>((y * width + x) * 3)]; }
  int g(int x, int y) const { return rgb[static_cast<std::size_t>((y * width + x) * 3 + 1)]; }
  int b(int x, int y) const { return rgb[static_cast<std::size_t>((y * width + x) * 3 + 2)]; }
};

// pub comes first, so the jpeg_error_mgr pointer libjpeg holds can be cast back to the whole
// DecodeError.
struct DecodeError {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

// libjpeg's default error_exit ends the process; this version jumps back into DecodeJpeg instead.
[[noreturn]] void DecodeExit(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<DecodeError*>(cinfo->err)->jump, 1);
}

// Decodes a JPEG file with libjpeg into RGB; ok false when it is not one.
Decoded DecodeJpeg(const fs::path& file) {
  Decoded d;
  std::FILE* in = std::fopen(file.c_str(), "rb");
  if (!in) return d;
  jpeg_decompress_struct cinfo{};
  DecodeError err{};
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = DecodeExit;
  // setjmp returns nonzero only when DecodeExit jumps here after a libjpeg error; the decoder and
  // file are then released.
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    std::fclose(in);
    d.ok = false;
    return d;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, in);
  jpeg_read_header(&cinfo, TRUE);
  // RGB output is requested, so each row is 3 bytes whatever the file's colour space. components
  // still records the file's own channel count.
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  d.width = static_cast<int>(cinfo.output_width);
  d.height = static_cast<int>(cinfo.output_height);
  d.components = cinfo.num_components;
  d.rgb.resize(static_cast<std::size_t>(d.width) * static_cast<std::size_t>(d.height) * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    // Each scanline is read straight into its top-down place in rgb.
    JSAMPROW row = d.rgb.data() + static_cast<std::size_t>(cinfo.output_scanline) * d.width * 3;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  std::fclose(in);
  d.ok = true;
  return d;
}

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteAll(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary);
  out << bytes;
}

// Names are sorted so they can be compared with a fixed list, which shows that no temporary file
// remains.
std::vector<std::string> FolderNames(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Fills the bitmap's pixels with one colour and its filler bytes with another.
void Fill(cDIBSection& dib, std::uint8_t b, std::uint8_t g, std::uint8_t r, std::uint8_t filler) {
  for (int row = 0; row < dib.Height(); ++row) {
    std::uint8_t* p = dib.DIBSectionBitsPtr() + row * dib.BytesPerScanLine();
    for (int x = 0; x < dib.Width(); ++x, p += 3) {
      p[0] = b;
      p[1] = g;
      p[2] = r;
    }
    // After the pixels, p points at the row's filler bytes.
    for (int i = dib.Width() * 3; i < dib.BytesPerScanLine(); ++i) *p++ = filler;
  }
}

// A folder of the test's own, removed afterwards; open to other users so that a
// test can try it under another identity.
class JpegFileTest : public ::testing::Test {
protected:

  // An existing file with known content, mode and times.
  fs::path OldFile(const std::string& name, mode_t mode) {
    // A file of known content, mode and times, so a failed or completed save can be checked
    // against it exactly.
    fs::path file = dir_ / name;
    WriteAll(file, "old picture bytes");
    ::chmod(file.c_str(), mode);
    // The access and modification times are given with nanoseconds, so kept times can be compared
    // to the last digit.
    const struct timespec times[2] = {{978307200, 123456789}, {981000000, 987654321}};
    ::utimensat(AT_FDCWD, file.c_str(), times, 0);
    return file;
  }

  // Only the content and the modification time are checked; reading the file may move its access
  // time.
  static void ExpectOldFileIntact(const fs::path& file) {
    EXPECT_EQ(ReadAll(file), "old picture bytes");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 981000000);
    EXPECT_EQ(st.st_mtim.tv_nsec, 987654321);
  }

  // The folder is open to other users so a child dropped to another identity can reach it.
  testing::OtherUsersTempDir temp_{"tarn-jpeg"};
  fs::path dir_ = temp_.path();
};

// Runs body in a child process and returns its exit code. unprivileged: as the
// user "nobody" when the test runs as root (root may write anywhere).
int RunInChild(const std::function<int()>& body, bool unprivileged) {
  const auto [uid, gid] = testing::NobodyIds();  // looked up before the fork
  // Buffered output is flushed first so the child does not write it a second time.
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Groups, then group, then user are dropped. Once the user is changed, the process can no
    // longer change its groups. A failed drop exits with 90.
    if (unprivileged && ::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0))
      ::_exit(90);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A normal exit gives its code; a child killed by a signal gives 100 plus the signal number.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// An encoder that fails where told to and counts how often it is released.
struct FakeEncoder : mIntelJPEGLibrary::JpegEncoder {
  std::int32_t initResult = 0;
  std::int32_t writeResult = 0;
  int* released;
  explicit FakeEncoder(int* r) : released(r) {}
  ~FakeEncoder() override { ++*released; }
  std::int32_t Init() override { return initResult; }
  std::int32_t Write(const mIntelJPEGLibrary::JpegImage&, std::FILE* out) override {
    // Some bytes are written even on failure, so a failed save has partial output that must not
    // reach the target.
    std::fputs("partial", out);
    return writeResult;
  }
};

// ---------------------------------------------------------------- pixels

TEST_F(JpegFileTest, RedTopAndBlueBottomSurviveTheRoundTrip) {
  cDIBSection dib;
  ASSERT_TRUE(dib.Create(32, 32));
  // stored rows 0..15 are the bottom half of the image: blue; rows 16..31 red
  for (int row = 0; row < 32; ++row) {
    std::uint8_t* p = dib.DIBSectionBitsPtr() + row * dib.BytesPerScanLine();
    for (int x = 0; x < 32; ++x, p += 3) {
      const bool top = row >= 16;
      p[0] = top ? 0 : 255;  // blue
      p[1] = 0;
      p[2] = top ? 255 : 0;  // red
    }
  }
  const fs::path file = dir_ / "chart.jpg";
  // Quality 98 keeps the colours close enough for the tight thresholds below.
  EXPECT_TRUE(SaveJpegFile(dib, file, 98));

  const Decoded d = DecodeJpeg(file);
  ASSERT_TRUE(d.ok);
  ASSERT_EQ(d.width, 32);
  ASSERT_EQ(d.height, 32);
  EXPECT_EQ(d.components, 3);
  // Rows 2 and 29 lie away from the colour edge between rows 15 and 16, where JPEG blurs.
  for (int x : {0, 16, 31}) {
    EXPECT_GT(d.r(x, 2), 200) << "top is red";
    EXPECT_LT(d.b(x, 2), 60) << "top is red";
    EXPECT_GT(d.b(x, 29), 200) << "bottom is blue";
    EXPECT_LT(d.r(x, 29), 60) << "bottom is blue";
  }
}

TEST_F(JpegFileTest, SmallAndOddSizesEncodeWithoutTheirFillerBytes) {
  struct Case {
    int width, height;
  };
  // 1x1 and 3x2 carry 1 and 3 filler bytes per row, 5x3 one, 4x2 none
  for (Case c : {Case{1, 1}, Case{3, 2}, Case{5, 3}, Case{4, 2}, Case{1, 9}, Case{9, 1}}) {
    cDIBSection dib;
    ASSERT_TRUE(dib.Create(c.width, c.height));
    // White filler would raise red and blue if filler bytes were encoded as pixels.
    Fill(dib, 0, 200, 0, 0xFF);  // green pixels, white filler
    const fs::path file = dir_ / ("small" + std::to_string(c.width) + "x" + std::to_string(c.height) + ".jpg");
    ASSERT_TRUE(SaveJpegFile(dib, file, 98));
    const Decoded d = DecodeJpeg(file);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.width, c.width);
    EXPECT_EQ(d.height, c.height);
    for (int y = 0; y < d.height; ++y)
      for (int x = 0; x < d.width; ++x) {
        EXPECT_NEAR(d.g(x, y), 200, 12) << c.width << "x" << c.height << " at " << x << "," << y;
        EXPECT_LT(d.r(x, y), 30) << "no filler byte leaks into the pixels";
        EXPECT_LT(d.b(x, y), 30) << "no filler byte leaks into the pixels";
      }
  }
}

TEST_F(JpegFileTest, QualityIsPassedOn) {
  cDIBSection dib;
  ASSERT_TRUE(dib.Create(128, 128));
  dib.RandomiseBits(true);
  ASSERT_TRUE(SaveJpegFile(dib, dir_ / "q10.jpg", 10));
  ASSERT_TRUE(SaveJpegFile(dib, dir_ / "q98.jpg", 98));
  // On the same random gray content, quality 10 must give less than half the bytes of quality 98.
  EXPECT_LT(fs::file_size(dir_ / "q10.jpg") * 2, fs::file_size(dir_ / "q98.jpg"));
}

// ---------------------------------------------------------------- the file

TEST_F(JpegFileTest, NewFileGetsTheDefaultModeAndLeavesNoTemporaryFile) {
  // With umask 022, the expected mode of a new file is 0644.
  const mode_t saved = ::umask(022);
  cDIBSection dib;
  ASSERT_TRUE(dib.Create(8, 8));
  const fs::path file = dir_ / "new.jpg";
  EXPECT_TRUE(SaveJpegFile(dib, file, 98));
  ::umask(saved);
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  // Every JPEG starts with the FF D8 start-of-image marker.
  EXPECT_EQ(ReadAll(file).substr(0, 2), "\xFF\xD8");
  EXPECT_EQ(FolderNames(dir_), std::vector<std::string>{"new.jpg"});
}

TEST_F(JpegFileTest, ReplacedFileKeepsItsTimesAndMode) {
  // The old file has mode 0640 and the fixed times from OldFile; the save must carry both over.
  const fs::path file = OldFile("tmp.jpg", 0640);
  cDIBSection dib;
  ASSERT_TRUE(dib.Create(16, 16));
  EXPECT_TRUE(SaveJpegFile(dib, file, 98));

  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_atim.tv_sec, 978307200);
  EXPECT_EQ(st.st_atim.tv_nsec, 123456789);
  EXPECT_EQ(st.st_mtim.tv_sec, 981000000);
  EXPECT_EQ(st.st_mtim.tv_nsec, 987654321);
  // read last: reading the file may move its access time
  EXPECT_TRUE(DecodeJpeg(file).ok) << "the new content is in place";
  // Only the target name remains, with no temporary file beside it.
  EXPECT_EQ(FolderNames(dir_), std::vector<std::string>{"tmp.jpg"});
}

TEST_F(JpegFileTest, NameAtTheLengthLimitStillSaves) {
  const std::string name = std::string(251, 'n') + ".jpg";  // 255 bytes, the usual limit
  cDIBSection dib;
  ASSERT_TRUE(dib.Create(4, 4));
  EXPECT_TRUE(SaveJpegFile(dib, dir_ / name, 98));
  // The folder must then hold only the file itself.
  EXPECT_EQ(FolderNames(dir_), std::vector<std::string>{name});
}

// A link planted at the name is replaced by the new picture; the file it names
// keeps its bytes and mode.
TEST_F(JpegFileTest, ALinkAtTheNameIsReplacedAndTheFileItNamesIsLeftAlone) {
  const fs::path victim = OldFile("victim.jpg", 0600);
  // The link is relative, naming victim.jpg in the same folder.
  fs::create_symlink("victim.jpg", dir_ / "link.jpg");
  cDIBSection dib;
  ASSERT_TRUE(dib.Create(4, 4));
  EXPECT_TRUE(SaveJpegFile(dib, dir_ / "link.jpg", 98));
  // The name now holds a regular file, not the link.
  EXPECT_FALSE(fs::is_symlink(dir_ / "link.jpg"));
  EXPECT_TRUE(DecodeJpeg(dir_ / "link.jpg").ok);
  ExpectOldFileIntact(victim);
  struct stat st {};
  ASSERT_EQ(::stat(victim.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  // Both names remain; the save added no temporary file.
  EXPECT_EQ(FolderNames(dir_), (std::vector<std::string>{"link.jpg", "victim.jpg"}));
}

// Two saves of one picture at the same time each write a temporary of their
// own: the file ends as one whole picture.
TEST_F(JpegFileTest, TwoSavesAtOnceLeaveOneWholePicture) {
  const fs::path file = dir_ / "tmp.jpg";
  cDIBSection big, small;
  ASSERT_TRUE(big.Create(64, 64));
  ASSERT_TRUE(small.Create(8, 8));
  bool inner = false;
  // The real encoder, with the other save run while this one writes.
  struct Nested : mIntelJPEGLibrary::JpegEncoder {
    mIntelJPEGLibrary::LibJpegEncoder real;
    std::function<void()> during;
    std::int32_t Init() override { return real.Init(); }
    std::int32_t Write(const mIntelJPEGLibrary::JpegImage& image, std::FILE* out) override {
      // The inner save runs and ends before this one writes, so this outer save finishes last.
      during();
      return real.Write(image, out);
    }
  };
  auto make = [&] {
    auto e = std::make_unique<Nested>();
    // The inner save uses the default encoder, so it does not nest again.
    e->during = [&] { inner = SaveJpegFile(small, file, 98); };
    return e;
  };
  // make serves as the encoder factory for this outer save only.
  EXPECT_TRUE(SaveJpegFile(big, file, 98, make));
  EXPECT_TRUE(inner);
  const Decoded d = DecodeJpeg(file);
  EXPECT_TRUE(d.ok);
  // The 64-pixel picture is the outer save's, which ended last.
  EXPECT_EQ(d.width, 64) << "the save that ended last holds the name";
  EXPECT_EQ(FolderNames(dir_), std::vector<std::string>{"tmp.jpg"});
}

// ---------------------------------------------------------------- failures

void ExpectSaveError(const std::function<void()>& save, const std::string& description) {
  // The call must throw JpegSaveError with number 26001, the given description as both Description
  // and what(), and a fixed Source.
  try {
    save();
    ADD_FAILURE() << "no error raised, expected " << description;
  } catch (const JpegSaveError& e) {
    EXPECT_EQ(e.Number(), 26001);
    EXPECT_EQ(e.Description(), description);
    EXPECT_EQ(std::string(e.what()), description);
    EXPECT_EQ(e.Source(), "test_jpeg.mIntelJPEGLibrary");
  }
}

TEST_F(JpegFileTest, EncoderFailuresLeaveTheOldFileAndReportTheirCode) {
  const fs::path file = OldFile("tmp.jpg", 0644);

  // libjpeg itself refuses a row longer than 65500 pixels
  cDIBSection wide;
  // 65501 is one pixel past libjpeg's 65500 limit.
  ASSERT_TRUE(wide.Create(65501, 1));
  ExpectSaveError([&] { SaveJpegFile(wide, file, 98); },
                  "Failed to save to JPG " + std::to_string(JERR_IMAGE_TOO_BIG));
  ExpectOldFileIntact(file);

  // a bitmap without pixels
  cDIBSection empty;
  // A bitmap that was never created has no pixels, and libjpeg reports it as an empty image.
  ExpectSaveError([&] { SaveJpegFile(empty, file, 98); },
                  "Failed to save to JPG " + std::to_string(JERR_EMPTY_IMAGE));
  ExpectOldFileIntact(file);
  EXPECT_EQ(FolderNames(dir_), std::vector<std::string>{"tmp.jpg"}) << "no temporary file is left";
}

TEST_F(JpegFileTest, EncoderIsReleasedOnEveryPath) {
  const fs::path file = OldFile("tmp.jpg", 0644);
  cDIBSection dib;
  ASSERT_TRUE(dib.Create(4, 4));
  struct Case {
    std::int32_t init, write;
    fs::path target;
    std::string error;  // empty: success
  };
  // An Init result of 7 or -3 fails initialisation. A Write result of -5 fails the save. A missing
  // folder reports ENOENT. The last case succeeds and writes other.jpg.
  const Case cases[] = {
      {7, 0, file, "Failed to initialise the IJL library: 7"},
      {-3, 0, file, "Failed to initialise the IJL library: -3"},
      {0, -5, file, "Failed to save to JPG -5"},
      {0, 0, dir_ / "missing" / "x.jpg", "Failed to save to JPG " + std::to_string(ENOENT)},
      {0, 0, dir_ / "other.jpg", ""},
  };
  for (const Case& c : cases) {
    int released = 0;
    auto make = [&] {
      auto e = std::make_unique<FakeEncoder>(&released);
      e->initResult = c.init;
      e->writeResult = c.write;
      return e;
    };
    if (c.error.empty()) {
      EXPECT_TRUE(SaveJpegFile(dib, c.target, 98, make));
    } else {
      ExpectSaveError([&] { SaveJpegFile(dib, c.target, 98, make); }, c.error);
    }
    // On each path the encoder from the factory is destroyed exactly once.
    EXPECT_EQ(released, 1) << c.error;
    ExpectOldFileIntact(file);
  }
  // other.jpg is from the successful case; no temporaries remain from the failed ones.
  EXPECT_EQ(FolderNames(dir_), (std::vector<std::string>{"other.jpg", "tmp.jpg"}));
}

TEST_F(JpegFileTest, UnwritableFolderLeavesTheOldFileAndReportsTheError) {
  // The old file is writable by all; only the folder refuses a new name.
  const fs::path file = OldFile("tmp.jpg", 0666);
  // The folder is read-only for all, so no new name can be made in it.
  ASSERT_EQ(::chmod(dir_.c_str(), 0555), 0);
  // The save runs as another user when the test is root, because root would not be refused by the
  // folder's mode.
  const int code = RunInChild([&] {
    cDIBSection dib;
    if (!dib.Create(8, 8)) return 2;
    try {
      SaveJpegFile(dib, file, 98);
      return 3;
    } catch (const JpegSaveError& e) {
      if (e.Number() != 26001) return 4;
      if (e.Description() != "Failed to save to JPG " + std::to_string(EACCES)) return 5;
    } catch (...) {
      return 6;
    }
    // Even inside the child, the old bytes must still be in place after the failure.
    return ReadAll(file) == "old picture bytes" ? 0 : 7;
  }, true);
  EXPECT_EQ(code, 0);
  ExpectOldFileIntact(file);
  EXPECT_EQ(FolderNames(dir_), std::vector<std::string>{"tmp.jpg"});
}

TEST_F(JpegFileTest, ReadOnlyOldFileIsNotReplaced) {
  const fs::path file = OldFile("tmp.jpg", 0444);
  // The folder allows new names here, so only the old file's 0444 mode stands in the way.
  ASSERT_EQ(::chmod(dir_.c_str(), 0777), 0);
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
  }
  const int code = RunInChild([&] {
    cDIBSection dib;
    if (!dib.Create(8, 8)) return 2;
    try {
      SaveJpegFile(dib, file, 98);
      return 3;
    } catch (const fs::filesystem_error& e) {
      // A read-only old file ends in a filesystem_error with permission denied, not in
      // JpegSaveError.
      if (e.code() != std::errc::permission_denied) return 4;
    } catch (...) {
      return 6;
    }
    return 0;
  }, true);
  EXPECT_EQ(code, 0);
  ExpectOldFileIntact(file);
  EXPECT_EQ(FolderNames(dir_), std::vector<std::string>{"tmp.jpg"});
}

TEST_F(JpegFileTest, WriteThatRunsOutOfRoomLeavesTheOldFile) {
  const fs::path file = OldFile("tmp.jpg", 0644);
  const int code = RunInChild([&] {
    // Files may grow to 1000 bytes only; the new JPEG is larger.
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit {1000, 1000};
    // The limit is set in the child only, so the test process keeps its own.
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
    cDIBSection dib;
    if (!dib.Create(256, 256)) return 3;
    dib.RandomiseBits(false);
    try {
      SaveJpegFile(dib, file, 98);
      return 4;
    } catch (const JpegSaveError& e) {
      // rfind from position 0 checks only the prefix; the error code after it is not fixed.
      if (e.Description().rfind("Failed to save to JPG ", 0) != 0) return 5;
    }
    return 0;
  }, false);
  EXPECT_EQ(code, 0);
  ExpectOldFileIntact(file);
  EXPECT_EQ(FolderNames(dir_), std::vector<std::string>{"tmp.jpg"});
}

}  // namespace
}  // namespace tarn
