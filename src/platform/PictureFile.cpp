/*
 * Loads a picture by reading its bytes with the size-capped regular-file reader, then decoding
 * them from memory.
 */
#include "platform/PictureFile.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include "common/RegularFile.h"

namespace tarn {

QImage ReadPictureFile(const std::filesystem::path& file, std::size_t maxBytes) {
  const RegularFileRead bytes = ReadRegularFile(file, maxBytes);
  // A refused, oversized or unreadable file returns a null image without any decoding.
  if (!bytes.ok()) return {};
  QBuffer buffer;
  buffer.setData(QByteArray(bytes.bytes.data(), static_cast<qsizetype>(bytes.bytes.size())));
  if (!buffer.open(QIODevice::ReadOnly)) return {};
  QImageReader reader(&buffer);
  return reader.read();
}

}  // namespace tarn
