/*
 * Stores and checks panel passwords as "sha256:<salt hex>:<digest hex>" strings, and supplies the
 * settings keys and factory hashes.
 */
#include "panel/Passwords.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>

namespace tarn {
namespace {

constexpr std::string_view kScheme = "sha256:";
constexpr int kSaltBytes = 8;

// The salt goes in before the password bytes, and SHA-256 always yields 32 bytes.
QByteArray digest(std::string_view password, const QByteArray& salt) {
  QCryptographicHash h(QCryptographicHash::Sha256);
  h.addData(salt);
  h.addData(QByteArrayView(password.data(), static_cast<qsizetype>(password.size())));
  return h.result();
}

bool isHex(std::string_view s) {
  for (const char c : s) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

}  // namespace

// Any kind other than Autor2 or Autor3 gets the super-user key.
const char* PasswordSettingKey(PasswordKind kind) {
  switch (kind) {
    case PasswordKind::Autor2: return "PwdAutor2";
    case PasswordKind::Autor3: return "PwdAutor3";
    case PasswordKind::SupUse: break;
  }
  return "PwdSupUse";
}

// The SupUse hash also serves as the value for any kind not listed.
std::string DefaultPasswordHash(PasswordKind kind) {
  // The factory passwords the panel has always shipped with, as fixed salted
  // hashes: the clear texts are in neither the source nor the program.
  switch (kind) {
    case PasswordKind::Autor2:
      return "sha256:32c0c183929c0d6f:426c8403f377b394a2a033ff1865df0dbe25f70455bdad13e59e1dd10855d8fa";
    case PasswordKind::Autor3:
      return "sha256:5126bc3cb23b211b:06ab0f73ff38a59b9e38e6a29e6bf13d3ef41389987e80996e8269827623efc3";
    case PasswordKind::SupUse: break;
  }
  return "sha256:3b65b7a715e59731:b9e8271bce473e095df4f060a9b199203924672e1a9a741c26319a7e37e76739";
}

std::string HashPassword(std::string_view password, std::string_view saltBytes) {
  const QByteArray salt(saltBytes.data(), static_cast<qsizetype>(saltBytes.size()));
  // Eight salt bytes become 16 hex characters, so a stored value is "sha256:" plus 16 hex
  // characters, a colon and 64 hex characters.
  return std::string(kScheme) + salt.toHex().toStdString() + ":" + digest(password, salt).toHex().toStdString();
}

std::string HashPassword(std::string_view password) {
  QByteArray salt(kSaltBytes, '\0');
  // Two 32-bit random words fill the 8 salt bytes, since kSaltBytes / 4 is 2.
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), kSaltBytes / 4);
  return HashPassword(password, std::string_view(salt.constData(), kSaltBytes));
}

bool PasswordMatches(std::string_view stored, std::string_view typed) {
  // An empty stored value or one without the prefix fails here, so nobody gets in.
  if (stored.substr(0, kScheme.size()) != kScheme) return false;
  stored.remove_prefix(kScheme.size());
  const auto colon = stored.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string_view saltHex = stored.substr(0, colon);
  const std::string_view digestHex = stored.substr(colon + 1);
  // The salt must be a non-empty, even number of hex characters, and the digest exactly 64 hex
  // characters, which is 32 bytes to match what digest returns.
  if (saltHex.empty() || saltHex.size() % 2 != 0 || digestHex.size() != 64) return false;
  if (!isHex(saltHex) || !isHex(digestHex)) return false;
  const QByteArray salt = QByteArray::fromHex(QByteArray(saltHex.data(), static_cast<qsizetype>(saltHex.size())));
  const QByteArray want = QByteArray::fromHex(QByteArray(digestHex.data(), 64));
  const QByteArray got = digest(typed, salt);
  // Compare every byte so the time taken says nothing about the text.
  unsigned char diff = 0;
  for (int i = 0; i < want.size(); ++i) diff |= static_cast<unsigned char>(want[i] ^ got[i]);
  return diff == 0;
}

}  // namespace tarn
