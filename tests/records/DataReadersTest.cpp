// Every reader of the program's own data files (the font metrics, the PDF
// writer's pictures, Parlist.txt, the message tables) x what may stand in a
// file's place: a FIFO (which would block a plain open for ever), a link to
// /dev/zero (which never ends) and a file far over the reader's size. Each is
// refused at once with a message that names the file and says why.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "pdf/AfmMetrics.h"
#include "pdf/PdfTestSupport.h"
#include "records/ConfigDisplay.h"
#include "records/MessageTables.h"
#include "support/TempDir.h"
#include "support/Watchdog.h"

namespace tarn {
namespace {

namespace fs = std::filesystem;

enum class Place { Fifo, EndlessDevice, Oversize };
const struct {
  Place place;
  const char* name;
  const char* reason;
} kPlaces[] = {
    {Place::Fifo, "a FIFO", "ce n'est pas un fichier ordinaire"},
    {Place::EndlessDevice, "a link to /dev/zero", "ce n'est pas un fichier ordinaire"},
    {Place::Oversize, "a file of 128 MiB", "fichier trop grand"},
};

struct Reader {
  const char* name;
  const char* file;  // the name it reads in the folder
  // Reads `path` and gives what the user is told.
  std::function<std::string(const fs::path& path)> read;
  std::function<std::string(const fs::path& path, const std::string& reason)> expected;
};

const std::vector<Reader>& Readers() {
  static const std::vector<Reader> readers = {
      {"the font metrics", "Helvetica.afm",
       [](const fs::path& path) {
         try {
           readAfmFile(path);
         } catch (const PdfError& e) {
           return std::string(e.what());
         }
         return std::string("(read)");
       },
       [](const fs::path& path, const std::string& reason) {
         return "Le fichier de m\u00E9triques " + path.string() + " est illisible (" + reason + ").";
       }},
      {"the PDF writer's pictures", "chart.jpg",
       [](const fs::path& path) {
         testing::RecordingNotifier n;
         rkvPDF pdf(n, {}, pdftest::fixedTime);
         EXPECT_EQ(pdf.PDFImageWidth(path.string()), 0);
         return n.messages.empty() ? std::string("(nothing said)") : n.messages.front().text;
       },
       [](const fs::path& path, const std::string& reason) {
         return "Impossible de lire le fichier image " + path.string() + " (" + reason +
                ").\r\nImage non ajout\u00E9e au fichier PDF.";
       }},
      {"Parlist.txt", kParlistFile,
       [](const fs::path& path) {
         const std::array<std::uint8_t, 201> bytes{};
         return ShowConfiguration(7, path, bytes, '.').error;
       },
       [](const fs::path& path, const std::string& reason) {
         return "Impossible de lire le fichier " + path.string() + " : " + reason;
       }},
      {"the message tables", kFaultTableFile,
       [](const fs::path& path) {
         std::vector<std::string> problems;
         LoadMessageTables(path.parent_path(), problems);
         // The other two tables are missing from the folder: their own lines follow.
         return problems.empty() ? std::string("(nothing said)") : problems.front();
       },
       [](const fs::path& path, const std::string& reason) {
         return "Impossible de lire le fichier " + path.string() + " : " + reason;
       }},
  };
  return readers;
}

TEST(DataReaders, AFifoAnEndlessDeviceOrAHugeFileInADataFilesPlaceIsRefusedAtOnceAndSaysWhy) {
  for (const Reader& reader : Readers()) {
    for (const auto& place : kPlaces) {
      SCOPED_TRACE(std::string(reader.name) + " over " + place.name);
      testing::TempDir dir("tarn-readers");
      const fs::path path = dir / reader.file;
      switch (place.place) {
        case Place::Fifo: ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); break;
        case Place::EndlessDevice: fs::create_symlink("/dev/zero", path); break;
        case Place::Oversize:
          // Sparse: it takes no room on the disk, but reports its size.
          pdftest::writeFile(path, "");
          ASSERT_EQ(::truncate(path.c_str(), off_t{128} << 20), 0);
          break;
      }
      std::string told;
      {
        const testing::Watchdog dog(std::chrono::seconds(20), std::string(reader.name) + " over " + place.name);
        told = reader.read(path);
      }
      EXPECT_EQ(told, reader.expected(path, place.reason));
    }
  }
}

}  // namespace
}  // namespace tarn
