#pragma once
// A picture of the program's own (a logo, a thumbnail) read through the one
// reader of the program's files (RegularFile): a FIFO or a device in its place
// is not opened, and a file larger than `maxBytes` is not read. A null image
// when it cannot be read or decoded.

#include <QImage>
#include <cstddef>
#include <filesystem>

namespace tarn {

inline constexpr std::size_t kMaxPictureFileBytes = std::size_t{16} << 20;

QImage ReadPictureFile(const std::filesystem::path& file, std::size_t maxBytes = kMaxPictureFileBytes);

}  // namespace tarn
