#pragma once
// A pseudo-terminal for port tests: the test holds the master end, the code
// under test opens the slave device by its path.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <string>

namespace tarn::testing {

class Pty {
 public:
  Pty() {
    int slave = -1;
    char name[256] = {};
    if (::openpty(&master_, &slave, name, nullptr, nullptr) == 0) {
      path_ = name;
      ::close(slave);
    }
  }
  ~Pty() { closeMaster(); }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  bool ok() const { return master_ >= 0 && !path_.empty(); }
  const std::string& path() const { return path_; }

  bool send(const std::string& bytes) {
    return ::write(master_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  }

  // What arrived at the master within `ms` milliseconds, up to `want` bytes
  // (in at most `reads` reads).
  std::string receive(std::size_t want, int ms = 2000, int reads = -1) {
    std::string out;
    for (int done = 0; out.size() < want && done != reads; ++done) {
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, ms) <= 0 || (p.revents & POLLIN) == 0) break;
      char buf[512];
      const ssize_t n = ::read(master_, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
  }

  // The same with `pump` run between the polls (the event loop, from which a
  // serial port writes), until `want` bytes or `idleRounds` quiet rounds of 10 ms.
  // A round takes what has arrived and goes back to the pump at once: the
  // writer cannot send more while the reader waits.
  template <class Pump>
  std::string drain(std::size_t want, Pump pump, int idleRounds = 100) {
    std::string got;
    for (int idle = 0; got.size() < want && idle < idleRounds;) {
      pump();
      std::string part = receive(want - got.size(), 10, 1);
      if (!part.empty()) part += receive(want - got.size() - part.size(), 0);
      idle = part.empty() ? idle + 1 : 0;
      got += part;
    }
    return got;
  }

  void closeMaster() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }

 private:
  int master_ = -1;
  std::string path_;
};

}  // namespace tarn::testing
