#include "pdf/IntelJPEGLibrary.h"

#include "common/AtomicFile.h"
#include "pdf/DIBSection.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <csetjmp>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// jpeglib.h needs size_t and FILE declared before it.
#include <jerror.h>
#include <jpeglib.h>

namespace tarn {

JpegSaveError::JpegSaveError(std::int32_t number, std::string source, std::string description)
    : std::runtime_error(description),
      number_(number),
      source_(std::move(source)),
      description_(std::move(description)) {}

namespace mIntelJPEGLibrary {

// ---------------------------------------------------------------- libjpeg-turbo

// libjpeg reports a fatal error by calling error_exit, whose default ends the
// process. Ours jumps back into the call that started the work instead.
// (Outside the unnamed namespace: the encoder's State, a member of a class of
// the header, holds one.)
struct ErrorManager {
  jpeg_error_mgr pub;  // first, so that a jpeg_error_mgr* is also an ErrorManager*
  std::jmp_buf jump;
};

namespace {

[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  std::longjmp(err->jump, 1);
}

// Warnings and traces go nowhere: nothing here writes to the console.
void SilentMessage(j_common_ptr) {}

// Rows handed to libjpeg per call.
constexpr int kRowsPerCall = 16;

}  // namespace

struct LibJpegEncoder::State {
  jpeg_compress_struct cinfo{};
  ErrorManager err{};
  bool initCalled = false;
  std::string message;

  std::int32_t FailureCode() {
    char text[JMSG_LENGTH_MAX] = {};
    err.pub.format_message(reinterpret_cast<j_common_ptr>(&cinfo), text);
    message = text;
    return err.pub.msg_code != 0 ? err.pub.msg_code : -1;
  }
};

namespace {

// The two functions below hold setjmp; they keep no object with a destructor, so
// that the jump back skips nothing that needs running.
std::int32_t CreateCompress(LibJpegEncoder::State& s) {
  if (setjmp(s.err.jump)) return s.FailureCode();
  jpeg_create_compress(&s.cinfo);
  return 0;
}

std::int32_t Compress(LibJpegEncoder::State& s, const JpegImage& image, std::FILE* out) {
  if (setjmp(s.err.jump)) {
    const std::int32_t code = s.FailureCode();
    jpeg_abort_compress(&s.cinfo);
    return code;
  }
  jpeg_compress_struct& c = s.cinfo;
  jpeg_stdio_dest(&c, out);
  c.image_width = static_cast<JDIMENSION>(image.width);
  c.image_height = static_cast<JDIMENSION>(image.height);
  c.input_components = 3;
  c.in_color_space = JCS_EXT_BGR;  // the bitmap's byte order, taken as it is stored
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, image.quality, TRUE);
  jpeg_start_compress(&c, TRUE);

  // The encoder wants the top row first; the bitmap stores the bottom row first.
  const std::ptrdiff_t stride = image.bytesPerLine;
  const std::uint8_t* top = image.bits + static_cast<std::ptrdiff_t>(image.height - 1) * stride;
  JSAMPROW rows[kRowsPerCall];
  while (c.next_scanline < c.image_height) {
    const JDIMENSION first = c.next_scanline;
    const JDIMENSION count =
        std::min<JDIMENSION>(kRowsPerCall, c.image_height - first);
    for (JDIMENSION i = 0; i < count; ++i)
      rows[i] = const_cast<JSAMPROW>(top - static_cast<std::ptrdiff_t>(first + i) * stride);
    jpeg_write_scanlines(&c, rows, count);
  }
  jpeg_finish_compress(&c);
  return 0;
}

}  // namespace

LibJpegEncoder::LibJpegEncoder() : state_(std::make_unique<State>()) {}

LibJpegEncoder::~LibJpegEncoder() {
  // Safe on a partly made or never made compressor: it frees what exists.
  if (state_->initCalled) jpeg_destroy_compress(&state_->cinfo);
}

std::int32_t LibJpegEncoder::Init() {
  if (state_->initCalled) return 0;
  state_->cinfo.err = jpeg_std_error(&state_->err.pub);
  state_->err.pub.error_exit = ErrorExit;
  state_->err.pub.output_message = SilentMessage;
  state_->initCalled = true;
  return CreateCompress(*state_);
}

std::int32_t LibJpegEncoder::Write(const JpegImage& image, std::FILE* out) {
  if (!state_->initCalled || state_->cinfo.mem == nullptr) return -1;
  if (image.bits == nullptr || image.width < 1 || image.height < 1 ||
      image.bytesPerLine < image.width * 3) {
    state_->message = "image JPEG vide";
    return JERR_EMPTY_IMAGE;
  }
  return Compress(*state_, image, out);
}

const std::string& LibJpegEncoder::LastMessage() const { return state_->message; }

// ---------------------------------------------------------------- the save

std::string ErrorSource() {
  std::error_code ec;
  std::string program = std::filesystem::read_symlink("/proc/self/exe", ec).stem().string();
  if (ec || program.empty()) program = "TarnScope";
  return program + ".mIntelJPEGLibrary";
}

namespace {

[[noreturn]] void ThrowSaveFailed(std::int32_t code) {
  if (code == 0) code = -1;  // a failure never reads as success
  throw JpegSaveError(kErrorNumber, ErrorSource(), kSaveFailedText + std::to_string(code));
}

// The encoder's output, gathered in memory and then handed to the durable
// writer, which checks every write.
class MemoryStream {
public:
  MemoryStream() : stream_(::open_memstream(&data_, &size_)) {}
  ~MemoryStream() {
    if (stream_) std::fclose(stream_);
    std::free(data_);
  }
  MemoryStream(const MemoryStream&) = delete;
  MemoryStream& operator=(const MemoryStream&) = delete;

  std::FILE* stream() const { return stream_; }
  // The bytes written so far; false (errno set) when the stream failed.
  bool Bytes(std::string_view& bytes) {
    if (std::fflush(stream_) != 0 || std::ferror(stream_)) return false;
    bytes = std::string_view(data_, size_);
    return true;
  }

private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::FILE* stream_ = nullptr;
};

}  // namespace

bool SaveJpegFile(const cDIBSection& cDib, const std::filesystem::path& file,
                  std::int32_t quality) {
  return SaveJpegFile(cDib, file, quality,
                      [] { return std::make_unique<LibJpegEncoder>(); });
}

bool SaveJpegFile(const cDIBSection& cDib, const std::filesystem::path& file,
                  std::int32_t quality, const EncoderFactory& makeEncoder) {
  // 1. The encoder, released on every way out of this call.
  std::unique_ptr<JpegEncoder> encoder = makeEncoder ? makeEncoder() : nullptr;
  const std::int32_t init = encoder ? encoder->Init() : -1;
  if (init != 0)
    throw JpegSaveError(kErrorNumber, ErrorSource(), kInitFailedText + std::to_string(init));

  // 2. An existing file: remember its times and mode. A link at the name is
  // replaced by the new file, as a deleted name would be; the file it names is
  // neither written nor its attributes copied.
  // What stands at the name and may not be replaced (a folder, a FIFO, a
  // device, another user's name in a shared folder) is, like a read-only file,
  // a failure passed to the caller with its reason before the image is
  // encoded. A folder that is missing or may not be written fails below, as
  // the file's creation does.
  if (const std::error_code refused = CheckWriteTarget(file);
      refused && (refused.category() == WriteTargetCategory() || refused == std::errc::is_a_directory ||
                  refused == std::errc::operation_not_permitted)) {
    throw std::filesystem::filesystem_error("SaveJpegFile", file, refused);
  }
  struct stat old {};
  const bool existed = ::lstat(file.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  if (existed && ::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0) {
    throw std::filesystem::filesystem_error(
        "SaveJpegFile", file, std::error_code(errno, std::generic_category()));
  }

  // 3-6. The image, written to a temporary file beside the target.
  AtomicFile out(file);
  if (!out.open()) ThrowSaveFailed(out.errorNumber());
  MemoryStream encoded;
  if (!encoded.stream()) ThrowSaveFailed(errno);
  JpegImage image;
  image.bits = cDib.DIBSectionBitsPtr();
  image.width = cDib.Width();
  image.height = cDib.Height();
  image.bytesPerLine = cDib.BytesPerScanLine();
  image.quality = quality;
  if (const std::int32_t r = encoder->Write(image, encoded.stream()); r != 0) ThrowSaveFailed(r);
  std::string_view bytes;
  if (!encoded.Bytes(bytes)) ThrowSaveFailed(errno);
  if (!out.write(bytes)) ThrowSaveFailed(out.errorNumber());

  // 7. The replaced file's times, set before the new file takes its name (its
  // mode and group are the durable writer's to keep).
  if (existed) {
    const struct timespec times[2] = {old.st_atim, old.st_mtim};
    if (::futimens(out.descriptor(), times) != 0) ThrowSaveFailed(errno);
  }
  if (!out.commit()) ThrowSaveFailed(out.errorNumber());

  // 8. The encoder is released as it goes out of scope.
  return true;
}

}  // namespace mIntelJPEGLibrary
}  // namespace tarn
