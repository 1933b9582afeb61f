// A reader around RegularFile: the C library's open on a path.
#include <fcntl.h>

#include <string>

int ProbeOpen(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY);
  return fd;
}
