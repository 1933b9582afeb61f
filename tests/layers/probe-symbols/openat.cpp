// A reader around RegularFile: openat from the current folder.
#include <fcntl.h>

int ProbeOpenat(const char* p) { return ::openat(AT_FDCWD, p, O_RDONLY); }
