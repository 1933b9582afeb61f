#pragma once
// Files that hold what the user keeps to himself (password hashes, the sites'
// telephone numbers) are made readable by their owner only: a missing file is
// created empty with mode 0600 and a missing folder on its way with mode 0700,
// whatever the umask lets through. A file that exists keeps its mode, except
// once: a file of the user's own that others may read, found unmarked by the
// program that keeps it (the previous version's files), is narrowed to its
// owner (NarrowToOwner) and then marked, so that a group the user opens it to
// afterwards stays. Folders that exist keep their mode. Qt-free (POSIX).

#include <filesystem>
#include <string>

namespace tarn {

inline constexpr std::filesystem::perms kPrivateFileMode = std::filesystem::perms::owner_read |
                                                           std::filesystem::perms::owner_write;
inline constexpr std::filesystem::perms kPrivateFolderMode = std::filesystem::perms::owner_all;

// Creates every missing folder of `folder` with mode 0700. False (with the
// system's reason in `why`) when one could not be made; folders that exist
// are left as they are.
bool CreatePrivateFolders(const std::filesystem::path& folder, std::string* why = nullptr);

// Creates `file` empty with mode 0600 when nothing stands at its name, never
// following a link. True when the file exists afterwards (made now or
// before); false with the reason when it could not be made (a missing or
// read-only folder): the caller's own open then reports it.
// `made` (when given) tells whether the file was made now.
bool CreatePrivateFile(const std::filesystem::path& file, std::string* why = nullptr, bool* made = nullptr);

// Takes the group's and the others' rights off `file` when it is a regular
// file of the user's own that has any (0644 becomes 0600, 0444 0400), on the
// file opened without blocking (a FIFO is never waited on). True when it
// narrowed the file.
bool NarrowToOwner(const std::filesystem::path& file);
// The same on a file already open (fd), with what fstat said of it.
bool NarrowToOwner(int fd);

}  // namespace tarn
