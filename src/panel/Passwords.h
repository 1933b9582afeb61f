#pragma once
// The three passwords of the panel: "Autorisation2", "Autorisation3" and the
// super-user path. They live in the settings as salted SHA-256 hashes
// ("sha256:" + salt hex + ":" + digest hex of salt bytes followed by the UTF-8
// text); the clear text is never stored, shown or logged. A stored value that
// is empty or not such a hash lets nobody in.

#include <string>
#include <string_view>

namespace tarn {

enum class PasswordKind { Autor2, Autor3, SupUse };

// Settings key: "PwdAutor2", "PwdAutor3", "PwdSupUse".
const char* PasswordSettingKey(PasswordKind kind);

// The default of a password setting, used while its key is missing: the
// factory password as a fixed salted hash.
std::string DefaultPasswordHash(PasswordKind kind);

// Stored form of `password` with a fresh random salt (or the given salt
// bytes): what any value written to a password setting gets.
std::string HashPassword(std::string_view password);
std::string HashPassword(std::string_view password, std::string_view saltBytes);

// True only when `stored` is a well-formed hash of exactly `typed`.
bool PasswordMatches(std::string_view stored, std::string_view typed);

}  // namespace tarn
