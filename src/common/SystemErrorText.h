#pragma once
// The reason a system call failed, as the boxes and the details show it: the
// common reasons (a missing file, a refused right, a full disk, ...) in French
// from one table, whatever the user's locale; the system's own text for the
// rare rest. Every text the program shows for an errno comes from here. Qt-free.

#include <string>
#include <system_error>

namespace tarn {

// The reason for `errorNumber`; 0 reads as an input/output error (a failure
// whose cause the system did not give).
std::string SystemErrorText(int errorNumber);

// The same for an error code of std::filesystem or the system: its errno when
// it has one, else its own message.
std::string SystemErrorText(const std::error_code& code);

}  // namespace tarn
