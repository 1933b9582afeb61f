#pragma once
// What tarn-fetch prints: the download's details, one line for each of their
// parts, and the progress bar of a terminal. Qt-free.

#include <string>
#include <string_view>

namespace tarn {

// One part of the details (CR LF or LF lines) as one line: empty lines
// dropped, blanks at the ends of lines dropped, a line that begins with a
// blank appended as it is, any other one after two blanks.
//   "/srv/log/1234_20261201.log\r\n  ok \r\n"      -> "/srv/log/1234_20261201.log  ok"
//   "Tarn Contro2 n.1234\r\n12-16-2026  03:10:00\r\n\r\n" -> "Tarn Contro2 n.1234  12-16-2026  03:10:00"
std::string OneLine(std::string_view details);

// The progress bar of a terminal (without line end): the day of the run, the
// pages of that day as a bar of `width` cells, the percentage.
//   "jour 3/12 [#########-----------]  45 %"
std::string ProgressBar(int day, int days, int percent, int width = 20);

}  // namespace tarn
