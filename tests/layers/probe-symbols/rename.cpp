// A replacement around AtomicFile: a rename of its own.
#include <fcntl.h>

#include <cstdio>

int ProbeRename(const char* from, const char* to) { return ::renameat(AT_FDCWD, from, AT_FDCWD, to); }
