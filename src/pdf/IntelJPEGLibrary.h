#pragma once
// mIntelJPEGLibrary: SaveJpegFile writes the pixels of a cDIBSection as a JPEG
// file. The compression is libjpeg-turbo's; the module keeps its historic name
// because callers and error texts know it by that name.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace tarn {

class cDIBSection;

// Error raised when the encoder cannot start or the file cannot be written.
class JpegSaveError : public std::runtime_error {
public:
  JpegSaveError(std::int32_t number, std::string source, std::string description);
  std::int32_t Number() const { return number_; }
  const std::string& Source() const { return source_; }
  const std::string& Description() const { return description_; }

private:
  std::int32_t number_;
  std::string source_;
  std::string description_;
};

namespace mIntelJPEGLibrary {

inline constexpr std::int32_t kErrorNumber = 26001;
inline constexpr const char* kInitFailedText = "Failed to initialise the IJL library: ";
inline constexpr const char* kSaveFailedText = "Failed to save to JPG ";

// The pixels handed to an encoder: 24-bit blue-green-red rows, bottom-up.
struct JpegImage {
  const std::uint8_t* bits = nullptr;  // first stored row (the bottom row of the image)
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t bytesPerLine = 0;       // stored row length, filler bytes included
  std::int32_t quality = 0;
};

// The compression engine behind SaveJpegFile. Result codes: 0 = success, anything
// else a failure, shown in the error text. Destroying the encoder releases it.
class JpegEncoder {
public:
  virtual ~JpegEncoder() = default;
  virtual std::int32_t Init() = 0;
  // Writes the whole image as a JPEG stream to out (flushing is the caller's).
  virtual std::int32_t Write(const JpegImage& image, std::FILE* out) = 0;
};

// libjpeg-turbo. A failure code is libjpeg's message code (for example the code
// of "Maximum supported image dimension is 65500 pixels"); the library's own
// error exit, which ends the process, is never used.
class LibJpegEncoder final : public JpegEncoder {
public:
  LibJpegEncoder();
  ~LibJpegEncoder() override;
  LibJpegEncoder(const LibJpegEncoder&) = delete;
  LibJpegEncoder& operator=(const LibJpegEncoder&) = delete;
  std::int32_t Init() override;
  std::int32_t Write(const JpegImage& image, std::FILE* out) override;
  // The text of the last failure, for diagnostics.
  const std::string& LastMessage() const;

  struct State;

private:
  std::unique_ptr<State> state_;
};

using EncoderFactory = std::function<std::unique_ptr<JpegEncoder>()>;

// Writes cDib's image to file at the given quality (1..100, libjpeg's scale;
// values outside are taken as the nearest end). True when the file was written.
//
// The image goes through AtomicFile: a temporary file in the same folder,
// flushed to the disk, then renamed over file, so an existing file stays whole
// until the new one is complete. A replaced file's access and modification
// times and its mode bits pass to the new file (the creation time of a file
// cannot be set on Linux). A symbolic link at file is replaced by the new file;
// the file it names is left alone.
//
// Throws JpegSaveError number 26001, source "<program>.mIntelJPEGLibrary":
// - "Failed to initialise the IJL library: " + r when the encoder cannot start
//   (nothing has been touched);
// - "Failed to save to JPG " + r when the image cannot be encoded or the file
//   cannot be created, written or renamed into place; r is the encoder's code or,
//   for a file failure, the system's error number (errno). The old file is intact.
// Throws std::filesystem::filesystem_error (permission denied) when an existing
// file is read-only to the caller, and with the durable writer's reason when
// what stands at the name may not be replaced (CheckWriteTarget: a folder, a
// FIFO or a device in its place, another user's name in a shared folder): it
// is neither replaced nor touched.
bool SaveJpegFile(const cDIBSection& cDib, const std::filesystem::path& file,
                  std::int32_t quality);

// The same with another encoder, made by makeEncoder; the encoder is released on
// every path before the call returns.
bool SaveJpegFile(const cDIBSection& cDib, const std::filesystem::path& file,
                  std::int32_t quality, const EncoderFactory& makeEncoder);

// "<program>.mIntelJPEGLibrary": the program's executable name without extension.
std::string ErrorSource();

}  // namespace mIntelJPEGLibrary
}  // namespace tarn
