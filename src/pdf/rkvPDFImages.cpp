// JPEG images of the PDF writer.

#include "pdf/rkvPDF.h"

#include "common/Cp1252.h"
#include "common/RegularFile.h"
#include "pdf/PdfContent.h"
#include "pdf/PdfText.h"

#include <filesystem>
#include <iterator>

namespace tarn {

using pdfcontent::F;
using pdftext::integer;
using pdftext::kVersionTitle;

namespace {

// The pictures a report places are captures of a window, well under 10 MB.
constexpr std::size_t kMaxImageBytes = std::size_t{64} << 20;

}  // namespace

// Only the extension is judged: a name without a dot is refused first, then the lowered name must
// end in "jpg" or "jpeg". For example "Shot.JPG" passes, while "shot.png" and "README" each show
// one critical message and return false.
bool rkvPDF::checkImageName(const std::string& file) {
  const std::string title = std::string("Image File - ") + kVersionTitle;
  if (file.find('.') == std::string::npos) {
    notifier_.showMessage(PdfMessage{"File " + file + " does not have an extension\r\nInvalid filename specified.",
                                     title, PdfMessage::Icon::Critical});
    return false;
  }
  std::string lower = file;
  // Only ASCII A to Z are lowered, byte by byte, so the test does not depend on the locale.
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (lower.ends_with("jpg") || lower.ends_with("jpeg")) return true;
  notifier_.showMessage(PdfMessage{
      "Image format not supported.\r\nOnly JPEG images are supported.\r\nImpossible to include image in PDF file.",
      title, PdfMessage::Icon::Critical});
  return false;
}

// Returns an Image only when readJpegHeader's verdict is Ok. Every other outcome shows exactly one
// critical message and returns nullopt, so callers only test the optional.
std::optional<rkvPDF::Image> rkvPDF::readImage(const std::string& file) {
  Image img;
  // Through the one reader of the program's files: a FIFO or a device named
  // as the image is not opened, a runaway file not read. A missing file reads
  // as no JPEG, as it always has.
  RegularFileRead read = ReadRegularFile(std::filesystem::path(file), kMaxImageBytes);
  // Only these three results are reported with the reader's reason. Any other result goes on to
  // the header check with whatever bytes were read.
  if (read.result == RegularFileRead::Result::NotRegular || read.result == RegularFileRead::Result::TooLarge ||
      read.result == RegularFileRead::Result::ReadFailed) {
    notifier_.showMessage(PdfMessage{"Impossible de lire le fichier image " + file + " (" + read.reason() +
                                         ").\r\nImage non ajout\u00E9e au fichier PDF.",
                                     std::string("File Image - ") + kVersionTitle, PdfMessage::Icon::Critical});
    return std::nullopt;
  }
  // The bytes stay in the Image because PDFImage moves the whole Image into images_.
  img.data.assign(read.bytes.begin(), read.bytes.end());
  img.header = readJpegHeader(img.data);
  std::string text;
  switch (img.header.verdict) {
    case JpegHeader::Verdict::Ok: return img;
    case JpegHeader::Verdict::TooSmall:
    // Both verdicts mean the bytes are not a JPEG at all, so they share one message.
    case JpegHeader::Verdict::NoFrame: text = "File Image is non JPEG\r\nCannot add image to PDF file."; break;
    case JpegHeader::Verdict::BadMarker: text = "Invalid JPEG marker\r\nCannot add iamge to PDF file."; break;
    case JpegHeader::Verdict::BadResolution:
      text = "Invalid image resolution" + integer(img.header.units) +
             "Valid resolution is: 0, 1, 2.\r\nCannot add image to PDF file.";
      break;
  }
  notifier_.showMessage(PdfMessage{text, std::string("File Image - ") + kVersionTitle, PdfMessage::Icon::Critical});
  return std::nullopt;
}

// Each call reads and parses the file again and gives the header's width, or 0 after any failure.
double rkvPDF::PDFImageWidth(const std::string& file) {
  if (!checkImageName(file)) return 0;
  const auto img = readImage(file);
  return img ? img->header.width : 0;
}

double rkvPDF::PDFImageHeight(const std::string& file) {
  if (!checkImageName(file)) return 0;
  const auto img = readImage(file);
  return img ? img->header.height : 0;
}

// w and h are in and out in user units; a zero asks for it to be derived. With k_ 2 and an 800 by
// 600 image, 0 and 0 give 400 by 300. A w of 0 with h 50 gives w = 800 * 50 / 600, about 66.7,
// which keeps the aspect ratio.
void rkvPDF::PDFImage(const std::string& file, double x, double y, double& w, double& h, const std::string& link) {
  if (!checkImageName(file)) return;
  auto img = readImage(file);
  if (!img) return;
  const double pw = img->header.width, ph = img->header.height;
  if (w == 0 && h == 0) {
    w = pw / k_;
    h = ph / k_;
  } else if (w == 0) {
    w = pw * h / ph;
  } else if (h == 0) {
    h = ph * w / pw;
  }
  images_.push_back(std::move(*img));
  // The number is taken after the push, so the first image drawn is /ImgJPEG1.
  const std::string n = integer(static_cast<long long>(images_.size()));
  // q and Q confine the cm scaling to this image. PDF's y grows upward, so the bottom edge is the
  // one placed: y 10, h 20 and k_ 1 on an 842-point page give 812.
  append("q");
  append(F(w * k_) + " 0 0 " + F(h * k_) + " " + F(x * k_) + " " + F(pageHeight() - (y + h) * k_) + " cm /ImgJPEG" +
         n + " Do Q");
  // link() sizes an image's clickable area from these two fields.
  lastObjectW_ = w;
  lastObjectH_ = h;
  attachUrlLink(utf8ToCp1252(link), "IMAGE", x, y);
  // The position stays in user units, like after a cell.
  x_ = x + w;
  // The position moves to the image's lower right corner.
  y_ = y + h;
}

}  // namespace tarn
