#pragma once
// Starts tarn-sim as a child process and reads the device it listens on; used
// by the integration tests and the wire benchmark.

#include <sys/types.h>

#include <string>
#include <vector>

namespace tarn::sim {

class SimProcess {
 public:
  SimProcess() = default;
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;
  ~SimProcess();

  // Starts `program` with `args` and waits up to 5 s for the device path.
  // False with `error` filled when it did not come.
  // `stderrFile`, when given, receives the child's stderr (tarn-sim --verbose
  // logs there every character of the line).
  bool start(const std::string& program, const std::vector<std::string>& args, std::string* error,
             const std::string& stderrFile = {});
  const std::string& device() const { return device_; }

  // True while the child runs.
  bool running();
  // Waits up to `timeoutMs` for the child to end; its exit status, or -1.
  int wait(int timeoutMs);
  // Ends the child (SIGTERM, then SIGKILL after 2 s) and reaps it.
  void stop();

 private:
  pid_t pid_ = -1;
  int status_ = -1;
  std::string device_;
};

}  // namespace tarn::sim
