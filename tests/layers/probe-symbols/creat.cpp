// A writer around AtomicFile: a file made in place.
#include <fcntl.h>

int ProbeCreat(const char* path) { return creat(path, 0644); }
