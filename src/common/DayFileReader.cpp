/*
 * Opens a day file only when it is a regular file and reads it through a stream buffer bounded by
 * the size seen at open, so a file that keeps growing never keeps the reader waiting. open()
 * builds the buffer, the istream over it and the LineReader in that order, each resting on the one
 * before, and keeps the errno and result of a refused open for reason(). The completeness check
 * runs a whole file's text through a LineReader of the same bound and counts its lines.
 */
#include "common/DayFileReader.h"

#include <cerrno>
#include <sstream>
#include <system_error>

#include <unistd.h>

#include "common/RegularFile.h"

namespace tarn {

// The bytes of an open file, read in blocks, at most as many as the file held
// when it was opened. A read error is thrown, which the stream turns into its
// bad state (a read error, not the end of the file).
class DayFileReader::FileBuffer : public std::streambuf {
 public:
  FileBuffer(int fd, std::size_t size) : fd_(fd), left_(size) {}
  ~FileBuffer() override { ::close(fd_); }
  FileBuffer(const FileBuffer&) = delete;
  FileBuffer& operator=(const FileBuffer&) = delete;

  std::size_t bytesRead() const { return read_; }
  static constexpr std::size_t kBlock = 16 * 1024;

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (left_ == 0) return traits_type::eof();
    // Never asks for more than what is left of the size at open. With 40,000 bytes, the reads ask
    // for 16384, 16384 and 7232, and then comes the end of the file even if the file grew.
    const std::size_t want = left_ < kBlock ? left_ : kBlock;
    ssize_t got = 0;
    // A read interrupted by a signal is retried, not taken for an error.
    do {
      got = ::read(fd_, block_, want);
    } while (got < 0 && errno == EINTR);
    if (got < 0) throw std::system_error(errno, std::generic_category(), "read");
    if (got == 0) {  // the file shrank since it was opened
      left_ = 0;
      return traits_type::eof();
    }
    const auto n = static_cast<std::size_t>(got);
    left_ -= n;
    read_ += n;
    setg(block_, block_, block_ + n);
    return traits_type::to_int_type(*gptr());
  }

 private:
  int fd_;
  std::size_t left_;
  std::size_t read_ = 0;
  char block_[kBlock];
};

DayFileReader::DayFileReader(std::size_t maxLineLength) : max_(maxLineLength) {}
DayFileReader::~DayFileReader() = default;

DayFileReader::Open DayFileReader::open(const std::filesystem::path& path) {
  // Torn down in reverse order of building, because the LineReader refers to the stream and the
  // stream to the buffer, whose destructor closes the earlier descriptor.
  lines_.reset();
  in_.reset();
  file_.reset();
  openError_ = 0;
  const RegularFileOpen file = OpenRegularFile(path);
  openError_ = file.errorNumber;
  refused_ = file.result;
  switch (file.result) {
    case RegularFileRead::Result::Ok: break;
    case RegularFileRead::Result::NotRegular: return Open::NotRegular;
    case RegularFileRead::Result::NotFound:
      // Only ENOENT or ENOTDIR make a missing day; any other failure to find the file, such as no
      // access to a folder on the way, is Unreadable.
      return (openError_ == ENOENT || openError_ == ENOTDIR) ? Open::Missing : Open::Unreadable;
    default: return Open::Unreadable;
  }
  file_ = std::make_unique<FileBuffer>(file.fd, file.size);
  in_ = std::make_unique<std::istream>(file_.get());
  lines_ = std::make_unique<LineReader>(*in_, max_);
  return Open::Ok;
}

std::string DayFileReader::reason() const {
  RegularFileRead refusal;
  refusal.result = refused_;
  refusal.errorNumber = openError_;
  return refusal.reason();
}

std::size_t DayFileReader::bufferBytes() const {
  return (lines_ ? lines_->bufferCapacity() : 0) + (file_ ? FileBuffer::kBlock : 0);
}

std::size_t DayFileReader::bytesRead() const { return file_ ? file_->bytesRead() : 0; }

bool IsCompleteDayText(std::string_view bytes) {
  if (bytes.empty() || bytes.back() != '\n') return false;
  std::istringstream in{std::string(bytes)};
  LineReader lines(in, kDayLineLimit);
  std::string_view line;
  while (lines.next(line)) {
    if (lines.lineNumber() > static_cast<std::size_t>(kDayFileLines)) return false;
  }
  // A too long line or a read error also ends next(), so only a clean end after exactly 721 lines
  // passes.
  return !lines.tooLong() && !lines.failed() && lines.lineNumber() == static_cast<std::size_t>(kDayFileLines);
}

bool IsCompleteDayFile(const std::filesystem::path& path) {
  const RegularFileRead read = ReadRegularFile(path, kMaxDayFileBytes);
  return read.ok() && IsCompleteDayText(read.bytes);
}

}  // namespace tarn
