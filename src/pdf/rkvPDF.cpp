// Document structure, output file and settings of the PDF writer.

#include "pdf/rkvPDF.h"

#include "common/Cp1252.h"
#include "common/SystemErrorText.h"
#include "pdf/PdfText.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <unistd.h>

namespace tarn {

using pdftext::cint;
using pdftext::formatReal;
using pdftext::integer;
using pdftext::kVersionTitle;

namespace {

// Every line passed to write() ends with these two bytes, and write() adds exactly 2 to bytes_ for
// them, so the object offsets in the cross-reference table depend on this text being two bytes
// long.
constexpr const char* kCrLf = "\r\n";
// PDFEndDoc shows this text when the document fails and no other reason was recorded in failure_.
constexpr const char* kNoFileText = "Aucun fichier n'a \u00E9t\u00E9 donn\u00E9 pour le document.";

// One page size in points (72 per inch), given in portrait order.
struct PaperSize {
  double width;
  double height;
};
// Portrait sizes in points: A4, A3, A5, Letter, Legal.
constexpr PaperSize kFormats[] = {
    {595.28, 841.89}, {841.89, 1190.55}, {420.94, 595.28}, {612, 792}, {612, 1008}};

// ASCII letters only, so that no locale changes the order of the fonts.
std::string upper(std::string s) {
  // Only a..z change; every other byte, including each byte of multi-byte text, passes through
  // unchanged.
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

// The value of a refused setting as the message shows it.
std::string valueText(double v) { return pdftext::shortest(v); }

}  // namespace

// The default clock: it turns the current time into local calendar fields. tm_year counts from
// 1900 and tm_mon from 0, hence the +1900 and +1. If localtime returns null, the fields keep their
// default-constructed values.
PdfDateTime localNow() {
  const std::time_t now = std::time(nullptr);
  const std::tm* tm = std::localtime(&now);
  PdfDateTime t;
  if (tm) {
    t.year = tm->tm_year + 1900;
    t.month = tm->tm_mon + 1;
    t.day = tm->tm_mday;
    t.hour = tm->tm_hour;
    t.minute = tm->tm_min;
    t.second = tm->tm_sec;
  }
  return t;
}

// An empty clock falls back to localNow, so PDFBeginDoc can always call clock_(). PDFInit then
// sets every default and may load metric files from the program folder.
rkvPDF::rkvPDF(PdfNotifier& notifier, std::filesystem::path programFolder, PdfClock clock)
    : notifier_(notifier), clock_(std::move(clock)), programFolder_(std::move(programFolder)) {
  if (!clock_) clock_ = localNow;
  PDFInit();
}

// A document that never ended with success still holds its temporary output, which is abandoned
// here. After a successful PDFEndDoc, file_ is already reset, so nothing is abandoned.
rkvPDF::~rkvPDF() {
  discardTemporary();
}

void rkvPDF::PDFInit() {
  // Default unit is the centimetre: k_ holds points per unit, about 28.35.
  k_ = 72.0 / 2.54;
  // One A4 portrait slot; slots_.back() is always the slot the setters change.
  slots_.assign(1, Slot{kFormats[0].width, kFormats[0].height, 'p'});
  // With k_ at about 28.346, k_ / 28.35 is about 0.9999, and cint gives 1, so the left and top
  // margins start at 1.
  leftMargin_ = cint(k_ / 28.35);
  topMargin_ = leftMargin_;
  int left = leftMargin_, top = topMargin_, right = -1, bottom = -1;
  // Passing -1 for right and bottom makes PDFSetMargins copy the left and top values, so all four
  // margins become 1.
  PDFSetMargins(left, top, right, bottom);
  // 1 / 10 * 28.35 is about 2.83, so cint gives a cell margin of 3.
  cellMargin_ = cint(leftMargin_ / 10.0 * k_);
  x_ = leftMargin_;
  y_ = topMargin_;
  lineWidth_ = 0.567;
  // Colours are kept as ready PDF operators: "G" sets the stroke grey and "g" the fill grey, with
  // 0 for black.
  lineColour_ = "0 G";
  drawColour_ = "0 g";
  textColour_ = "0 g";
  font_ = Font{};
  producer_.clear();
  author_.clear();
  creator_.clear();
  keywords_.clear();
  subject_.clear();
  title_.clear();
  // Metric files are searched in the program folder only while no folder has been set.
  if (afmFolder_.empty()) {
    afmFolder_ = programFolder_;
    if (!afmFolder_.empty()) {
      try {
        // PDFLoadAfm throws PdfError when the folder cannot be listed; catching it lets
        // construction succeed without fonts.
        PDFLoadAfm(afmFolder_.string());
      } catch (const PdfError&) {
        // The program folder holds no readable metric files; the client loads its Fonts folder.
      }
    }
  }
}

// ---------------------------------------------------------------- output

void rkvPDF::discardTemporary() {
  // Asks the file to abandon its temporary output before releasing it, and drops any bytes still
  // waiting in pending_.
  if (file_) file_->abandon();
  file_.reset();
  pending_.clear();
}

// An empty path only records the name; the open file and the failure state stay as they were.
// Otherwise the state is reset and one of three outcomes follows: file_ is set, failure_ holds a
// reason, or cancelled_ is set. PDFEndDoc reads them.
void rkvPDF::PDFFileName(const std::string& path) {
  fileName_ = path;
  if (path.empty()) return;
  discardTemporary();
  writeFailed_ = false;
  failure_.clear();
  cancelled_ = false;

  const std::filesystem::path given(path);
  fullPath_ = given.parent_path() / given.filename();
  // A path ending in a separator, such as "out/", has an empty filename and is refused before any
  // file is made.
  if (given.filename().empty()) {
    failure_ = path.empty() ? std::string(kNoFileText) : CannotCreateText(path, "nom de fichier vide") + ".";
    return;
  }
  // The document goes to a temporary file of its own beside the target, which
  // replaces the target (a link there included) only once it is complete.
  while (true) {
    // What no retry can mend is refused with its reason and its cure: a
    // folder, a FIFO or a device in the target's place, another user's name in
    // a shared folder, a read-only file or folder, a missing folder.
    if (const std::error_code refused = CheckWriteTarget(fullPath_)) {
      failure_ = CannotCreateText(fullPath_, SystemErrorText(refused)) + ".";
      return;
    }
    // A fresh AtomicFile is made for each attempt. Its error number and reason are read before
    // reset(), because the object is destroyed there.
    file_ = std::make_unique<AtomicFile>(fullPath_);
    if (file_->open()) return;
    const int error = file_->errorNumber();
    const std::string reason = file_->reason();
    file_.reset();
    // The original's question stays for a failure that may pass: a file or
    // device busy for a moment.
    if (error == EBUSY || error == ETXTBSY || error == EAGAIN) {
      // A "yes" loops back, so the target is checked again before the next attempt. A "no" sets
      // cancelled_, and PDFEndDoc then shows no error message.
      if (notifier_.askRetry(PdfMessage{"Close the file pdf!!", "Error", PdfMessage::Icon::Critical})) {
        continue;
      }
      cancelled_ = true;
    } else {
      // For other errors, the file's own reason is preferred; errno is turned into text only when
      // that reason is empty.
      failure_ = CannotCreateText(fullPath_, reason.empty() ? SystemErrorText(error) : reason) + ".";
    }
    return;
  }
}

std::string rkvPDF::PDFGetFileName() const { return fileName_; }
void rkvPDF::PDFConfirm(bool flag) { confirm_ = flag; }
void rkvPDF::PDFView(bool flag) { view_ = flag; }
bool rkvPDF::PDFGetView() const { return view_; }

// Only the first failure is kept: later ones neither replace its reason nor reach the file,
// because writeFailed_ blocks handOn.
void rkvPDF::failWrite(const std::string& what) {
  if (writeFailed_) return;
  writeFailed_ = true;
  failure_ = "Impossible d'\u00E9crire le fichier " + fullPath_.string() + " : " + what + ".";
}

void rkvPDF::write(std::string_view text) { write({text}); }

// bytes_ grows by every byte, plus 2 for the CR LF, even with no file or after a failure. Offsets
// and startxref therefore match the layout the document would have. For example, write("%PDF-1.3")
// adds 10.
void rkvPDF::write(std::initializer_list<std::string_view> pieces) {
  for (std::string_view p : pieces) bytes_ += static_cast<long long>(p.size());
  bytes_ += 2;
  if (!file_ || writeFailed_) return;
  for (std::string_view p : pieces) {
    // A page's content goes to the file as it stands, not copied into the block first.
    if (p.size() >= kBlockSize / 4) {
      // Pending bytes go out first so the order in the file is kept. On any failure the rest,
      // including the CR LF, is skipped, which is harmless because writeFailed_ is now set.
      if (!flushPending() || !handOn(p)) return;
      continue;
    }
    pending_.append(p);
  }
  pending_.append(kCrLf, 2);
  // Handed on in blocks: one system call per 64 KiB, not per line.
  if (pending_.size() >= kBlockSize) flushPending();
}

bool rkvPDF::handOn(std::string_view bytes) {
  // Returns false with no file or after a failure. Empty text succeeds without calling the file,
  // and a failure with no reason is reported with the text for EIO.
  if (!file_ || writeFailed_) return false;
  if (bytes.empty()) return true;
  const bool ok = file_->write(bytes);
  if (!ok) failWrite(file_->reason().empty() ? SystemErrorText(EIO) : file_->reason());
  return ok;
}

bool rkvPDF::flushPending() {
  const bool ok = handOn(pending_);
  // Cleared even when the hand-on failed, so the same bytes are never sent twice.
  pending_.clear();
  return ok;
}

// Objects are numbered 1, 2, 3… in call order. offsets_[n] is bytes_ before object n's text, plus
// skip for the text that comes before its "n 0 obj" line in the same call. For example, the
// 14-byte "%DEBUT_OBJ/%" line is skipped.
void rkvPDF::recordObjectOffset(std::size_t skip) {
  ++objectCounter_;
  if (offsets_.size() <= static_cast<std::size_t>(objectCounter_)) {
    offsets_.resize(static_cast<std::size_t>(objectCounter_) + 1, 0);
  }
  offsets_[static_cast<std::size_t>(objectCounter_)] = bytes_ + static_cast<long long>(skip);
}

// The object must be written in this same call, right after its number is taken, or the offsets
// and numbers drift apart.
void rkvPDF::writeObject(std::string_view text, std::size_t skip) {
  recordObjectOffset(skip);
  write(text);
}

void rkvPDF::writeObject(std::initializer_list<std::string_view> pieces, std::size_t skip) {
  recordObjectOffset(skip);
  write(pieces);
}

// ---------------------------------------------------------------- document sequence

namespace {
constexpr std::size_t kContentRoom = 256 * 1024;
}  // namespace

// Page p's content is object 2p and its length is object 2p+1. The length stays unknown until the
// page closes, so /Length is an indirect reference; page 1 gives "2 0 obj" with "/Length 3 0 R".
// The header waits in objectBuffer_ until then.
void rkvPDF::beginContentObject() {
  const int n = 2 * pageCount_;
  objectBuffer_ = integer(n) + " 0 obj\r\n<< /Length " + integer(n + 1) + " 0 R\r\n >>\r\nstream\r\n";
  // A page of a few hundred cells holds some 100 KiB: room for it at once
  // instead of a run of ever larger copies. The room stays for later pages.
  content_.reserve(kContentRoom);
}

void rkvPDF::PDFBeginDoc() {
  if (begun_) return;  // an instance writes one document
  // Counters restart here, and the information object is written first, so it becomes object 1,
  // which the trailer's /Info 1 0 R names.
  objectCounter_ = 0;
  bytes_ = 0;
  // offsets_[0] stands for the free entry of object 0.
  offsets_.assign(1, 0);
  images_.clear();
  bookmarks_.clear();
  pageCount_ = 1;
  nbPage_ = 1;
  links_.assign(1, {});
  content_.clear();
  begun_ = true;
  ended_ = false;

  write("%PDF-1.3");

  const PdfDateTime t = clock_();
  // Pads to two digits: 7 becomes "07".
  auto two = [](int v) {
    std::string s = integer(v);
    return s.size() < 2 ? "0" + s : s;
  };
  std::string year = integer(t.year);
  if (year.size() < 4) year.insert(0, 4 - year.size(), '0');
  // Fourteen digits, year first, for the PDF "D:" date form.
  const std::string created = year + two(t.month) + two(t.day) + two(t.hour) + two(t.minute) + two(t.second);
  // The setters store Windows-1252 text; it is turned into PDFDocEncoding, then escaped for the
  // literal.
  auto info = [](const std::string& s) { return pdftext::escape(pdftext::cp1252ToPdfDoc(s)); };
  std::string obj = "1 0 obj\r\n<<\r\n";
  obj += "/Producer (" + info(producer_) + ")\r\n";
  obj += "/Author (" + info(author_) + ")\r\n";
  obj += "/CreationDate (D:" + created + ")\r\n";
  obj += "/Creator (" + info(creator_) + ")\r\n";
  obj += "/Keywords (" + info(keywords_) + ")\r\n";
  obj += "/Subject (" + info(subject_) + ")\r\n";
  obj += "/Title (" + info(title_) + ")\r\n";
  obj += "/ModDate ()\r\n>>\r\nendobj\r\n";
  writeObject(obj);

  beginContentObject();
}

void rkvPDF::PDFEndPage() {
  // Copying the last slot makes the next page start with the current size, while the setters now
  // change that new slot rather than the finished page.
  slots_.push_back(slots_.back());
  drawWatermark();
}

void rkvPDF::PDFNewPage() {
  // Ignored before PDFBeginDoc and after PDFEndDoc.
  if (!begun_ || ended_) return;
  x_ = leftMargin_;
  y_ = topMargin_;
  // Close the page: its content object, then its length object.
  const int lengthObject = 2 * pageCount_ + 1;
  // The content object is written from its stored header, the page text and its end.
  // content_.size() is then the exact stream length written into object 2p+1.
  writeObject({objectBuffer_, content_, "endstream\r\nendobj\r\n%FIN_OBJ/%\r\n"});
  const std::string dbg = "%DEBUT_OBJ/%\r\n";
  // skip points the recorded offset past the marker line, at "n 0 obj".
  writeObject(dbg + integer(lengthObject) + " 0 obj\r\n" + integer(static_cast<long long>(content_.size())) +
                  "\r\nendobj\r\n%FIN_OBJ/%\r\n",
              dbg.size());
  content_.clear();
  ++pageCount_;
  // A page begun without PDFEndPage before it repeats the size of the page before.
  while (slots_.size() < static_cast<std::size_t>(pageCount_)) slots_.push_back(slots_.back());
  // One list of link areas per page, indexed by page - 1.
  links_.emplace_back();
  beginContentObject();
  append("%DEBUT_OBJ/%");
  drawWatermark();
}

void rkvPDF::endContentObject() {
  // Closes the last page like PDFNewPage does, but without the marker lines.
  const int lengthObject = 2 * pageCount_ + 1;
  writeObject({objectBuffer_, content_, "endstream\r\nendobj\r\n"});
  writeObject(integer(lengthObject) + " 0 obj\r\n" + integer(static_cast<long long>(content_.size())) +
              "\r\nendobj\r\n");
  content_.clear();
}

// One Type1 font object per entry of fonts_, named F1, F2… in fonts_ order. objectCounter_ + 1 is
// the number writeObject will assign, and it is saved for the resources object.
void rkvPDF::writeFontObjects() {
  fontObjects_.clear();
  for (std::size_t j = 0; j < fonts_.size(); ++j) {
    std::string obj = integer(objectCounter_ + 1) + " 0 obj\r\n<< /Type /Font\r\n/Subtype /Type1\r\n/Name /F" +
                      integer(static_cast<long long>(j + 1)) + "\r\n/BaseFont /" + fonts_[j] +
                      "\r\n/Encoding /WinAnsiEncoding\r\n>>\r\nendobj\r\n";
    writeObject(obj);
    fontObjects_.push_back(objectCounter_);
  }
}

// Kids numbers are computed ahead: resources follow at pagesObject_ + 1, then one object per
// image, then the pages. With pagesObject_ 10 and 2 images, page 1 is 10 + 1 + 2 + 1 = 14. This
// relies on PDFEndDoc's write order.
void rkvPDF::writePagesObject() {
  pagesObject_ = objectCounter_ + 1;
  const int images = static_cast<int>(images_.size());
  const std::string dbg = "%DEBUT_OBJ/%\r\n";
  std::string obj = dbg + integer(pagesObject_) + " 0 obj\r\n<< /Type /Pages\r\n/Kids [\r\n";
  for (int i = 1; i <= pageCount_; ++i) {
    obj += integer(pagesObject_ + 1 + images + i) + " 0 R\r\n";
  }
  obj += "]\r\n/Count " + integer(pageCount_) + "\r\n>>\r\nendobj\r\n";
  writeObject(obj, dbg.size());
}

void rkvPDF::writeResourcesObject() {
  resourcesObject_ = objectCounter_ + 1;
  std::string obj = integer(resourcesObject_) + " 0 obj\r\n<< /ProcSet [ /PDF /Text /ImageC]\r\n/XObject << \r\n";
  // Image j is named ImgJPEG j and is object resourcesObject_ + j, since the images are written
  // right after this object.
  for (std::size_t j = 1; j <= images_.size(); ++j) {
    obj += "/ImgJPEG" + integer(static_cast<long long>(j)) + " " +
           integer(resourcesObject_ + static_cast<long long>(j)) + " 0 R\r\n";
  }
  obj += ">>\r\n/Font << \r\n";
  for (std::size_t j = 0; j < fontObjects_.size(); ++j) {
    obj += "/F" + integer(static_cast<long long>(j + 1)) + " " + integer(fontObjects_[j]) + " 0 R \r\n";
  }
  obj += ">>\r\n>>\r\nendobj\r\n";
  writeObject(obj);
}

// i counts from 1. The JPEG bytes go in unchanged under DCTDecode; the reserve avoids regrowth for
// large images.
void rkvPDF::writeImageObject(std::size_t i) {
  const Image& img = images_[i - 1];
  std::string obj = integer(objectCounter_ + 1) + " 0 obj\r\n";
  obj.reserve(img.data.size() + 300);
  obj += "<</Type /XObject\r\n/Subtype /Image\r\n/Filter [/DCTDecode ]\r\n";
  obj += "/Width " + integer(img.header.width) + "\r\n";
  obj += "/Height " + integer(img.header.height) + "\r\n";
  obj += "/ColorSpace /" + img.header.colourSpace + "\r\n";
  obj += "/BitsPerComponent " + integer(img.header.bitsPerComponent) + "\r\n";
  obj += "/Length " + integer(static_cast<long long>(img.data.size())) + "\r\n";
  obj += "/Name /ImgJPEG" + integer(static_cast<long long>(i)) + ">>\r\nstream\r\n";
  obj.append(reinterpret_cast<const char*>(img.data.data()), img.data.size());
  obj += "\r\nendstream\r\nendobj\r\n";
  writeObject(obj);
}

// MediaBox comes from the page's slot. A link rectangle runs downward from top: left 10, top 100,
// width 50 and height 20 give [10 100 60 80]. An area with an empty address gets no action.
void rkvPDF::writePageObject(int page) {
  const Slot& slot = slots_[static_cast<std::size_t>(page - 1)];
  std::string obj = integer(objectCounter_ + 1) + " 0 obj\r\n<< /Type /Page\r\n/Parent " + integer(pagesObject_) +
                    " 0 R\r\n/MediaBox [ 0 0 " + pdftext::shortest(slot.width) + " " +
                    pdftext::shortest(slot.height) + "]\r\n/Resources " + integer(resourcesObject_) + " 0 R\r\n";
  const auto& areas = links_[static_cast<std::size_t>(page - 1)];
  if (!areas.empty()) {
    obj += "/Annots [";
    for (const LinkArea& a : areas) {
      obj += "<</Type /Annot /Subtype /Link /Rect [" + pdftext::shortest(a.left) + " " + pdftext::shortest(a.top) +
             " " + pdftext::shortest(a.left + a.width) + " " + pdftext::shortest(a.top - a.height) +
             "] /Border [0 0 0] ";
      if (!a.address.empty()) {
        obj += "/A <</S /URI /URI (" + pdftext::escape(a.address) + ")>>>>\r\n";
      } else {
        obj += ">>\r\n";
      }
    }
    obj += "]\r\n";
  }
  obj += "/Contents " + integer(2 * page) + " 0 R\r\n>>\r\nendobj\r\n%FIN_OBJ/%\r\n";
  writeObject(obj);
}

void rkvPDF::writeCatalogObject() {
  catalogObject_ = objectCounter_ + 1;
  // The same number as page 1 in the Kids array: pagesObject_ + 1 + images + 1.
  const int firstPage = pagesObject_ + 2 + static_cast<int>(images_.size());
  std::string obj = integer(catalogObject_) + " 0 obj\r\n<<\r\n/Type /Catalog\r\n/Pages " + integer(pagesObject_) +
                    " 0 R\r\n";
  // An unset zoom acts as 0. Codes: 0 fits the page, 1 fits the width, 2 is actual size, and any
  // other value is a percentage, so 150 becomes 1.50.
  const std::int32_t zoom = zoomMode_.value_or(0);
  const std::string page = integer(firstPage) + " 0 R";
  if (zoom == 0) {
    obj += "/OpenAction [" + page + " /Fit]\r\n";
  } else if (zoom == 1) {
    obj += "/OpenAction [" + page + " /FitH null]\r\n";
  } else if (zoom == 2) {
    obj += "/OpenAction [" + page + " /XYZ null null 1]\r\n";
  } else {
    obj += "/OpenAction [" + page + " /XYZ null null " + formatReal(zoom / 100.0, 2) + "]\r\n";
  }
  // An unset layout acts as 0. Mode 3 passes PDFSetLayoutMode but writes no /PageLayout.
  const std::int32_t layout = layoutMode_.value_or(0);
  if (layout == 0) obj += "/PageLayout /SinglePage\r\n";
  if (layout == 1) obj += "/PageLayout /OneColumn\r\n";
  if (layout == 2) obj += "/PageLayout /TwoColumnLeft\r\n";
  // One page mode only: the outline panel when there is an outline to show.
  if (useOutlines_ && outlineRoot_ != 0) {
    obj += "/Outlines " + integer(outlineRoot_) + " 0 R\r\n/PageMode /UseOutlines\r\n";
  } else if (useThumbs_) {
    obj += "/PageMode /UseThumbs\r\n";
  }
  if (viewerPreferences_) {
    // Each decimal digit turns on one preference, whatever the order or repetition: 26 gives
    // HideMenubar and DisplayDocTitle.
    const std::string digits = integer(*viewerPreferences_);
    auto has = [&](char d) { return digits.find(d) != std::string::npos; };
    obj += "/ViewerPreferences<<\r\n";
    if (has('2')) obj += "/HideMenubar true\r\n";
    if (has('1')) obj += "/HideToolbar true\r\n";
    if (has('3')) obj += "/HideWindowUI true\r\n";
    if (has('6')) obj += "/DisplayDocTitle true\r\n";
    if (has('5')) obj += "/CenterWindow true\r\n";
    if (has('4')) obj += "/FitWindow true\r\n";
    obj += ">>\r\n";
  }
  obj += ">>\r\nendobj\r\n";
  writeObject(obj);
}

void rkvPDF::writeXrefAndTrailer() {
  // startxref points at the "xref" line, the byte count before this text.
  const long long xref = bytes_;
  std::string text = "xref\r\n0 " + integer(catalogObject_ + 1) + "\r\n0000000000 65535 f\r\n";
  // The catalog is the last numbered object, so entries 1..catalogObject_ cover every object. Each
  // entry is 20 bytes: a 10-digit offset, a 5-digit generation and "n", ending in CR LF.
  for (int n = 1; n <= catalogObject_; ++n) {
    text += pdftext::padOffset(offsets_[static_cast<std::size_t>(n)]) + " 00000 n\r\n";
  }
  text += "trailer\r\n<< /Size " + integer(catalogObject_ + 1) + "\r\n/Root " + integer(catalogObject_) +
          " 0 R\r\n/Info 1 0 R\r\n>>\r\nstartxref\r\n" + integer(xref) + "\r\n";
  write(text);
}

bool rkvPDF::PDFEndDoc() {
  // A second call returns the first result; a call before PDFBeginDoc returns false.
  if (ended_) return succeeded_;
  if (!begun_) return false;
  drawWatermark();
  endContentObject();
  ended_ = true;
  nbPage_ = pageCount_;
  while (slots_.size() < static_cast<std::size_t>(pageCount_)) slots_.push_back(slots_.back());
  writeFontObjects();
  writePagesObject();
  writeResourcesObject();
  for (std::size_t i = 1; i <= images_.size(); ++i) writeImageObject(i);
  for (int i = 1; i <= pageCount_; ++i) writePageObject(i);
  outlineRoot_ = 0;
  writeOutlines();
  writeCatalogObject();
  writeXrefAndTrailer();
  write("%%EOF");

  // Success needs a file, no earlier failure, a complete flush and a commit; the commit replaces
  // the target.
  bool ok = file_ != nullptr && !writeFailed_ && flushPending();
  if (ok && !file_->commit()) {
    failWrite(file_->reason().empty() ? SystemErrorText(EIO) : file_->reason());
    ok = false;
  }
  // The temporary file is dropped. No message appears after a declined retry, and an empty reason,
  // as with no file name given, gets kNoFileText.
  if (!ok) {
    discardTemporary();
    if (!cancelled_) {
      if (failure_.empty()) failure_ = kNoFileText;
      notifier_.showMessage(PdfMessage{"Fichier PDF non g\u00E9n\u00E9r\u00E9." + std::string(kCrLf) + failure_,
                                       std::string("Erreur - ") + kVersionTitle, PdfMessage::Icon::Critical});
    }
    return false;
  }
  succeeded_ = true;
  // Reset so the destructor does not abandon the committed file.
  file_.reset();
  if (confirm_) {
    notifier_.showMessage(PdfMessage{"PDF file generated.", std::string("Generated PDF file - ") + kVersionTitle,
                                     PdfMessage::Icon::None});
  }
  return true;
}

// ---------------------------------------------------------------- settings

void rkvPDF::refuse(const std::string& complaint, const std::string& value, const std::string& fallback,
                    const std::string& context) {
  // Builds the message as complaint, value, ".", a line break, then the fallback, with the context
  // followed by the version as the title.
  notifier_.showMessage(PdfMessage{complaint + value + "." + kCrLf + fallback, context + kVersionTitle,
                                   PdfMessage::Icon::Critical});
}

rkvPDF::Slot& rkvPDF::currentSlot() { return slots_.back(); }
const rkvPDF::Slot& rkvPDF::currentSlot() const { return slots_.back(); }

// The slot of the page being filled when it exists, otherwise the last slot.
double rkvPDF::pageHeight() const {
  if (pageCount_ >= 1 && static_cast<std::size_t>(pageCount_) <= slots_.size()) {
    return slots_[static_cast<std::size_t>(pageCount_ - 1)].height;
  }
  return slots_.back().height;
}

void rkvPDF::PDFPathConfiguration(const std::string& path) {
  // Only records the folder; nothing is read here, and the metrics cache is cleared so they are
  // read from the new folder.
  forgetCurrentFont();
  afmFolder_ = path;
  metricsCache_.clear();
}

void rkvPDF::PDFSetViewerPreferences(std::int32_t preferences) { viewerPreferences_ = preferences; }
void rkvPDF::PDFSetZoomMode(std::int32_t mode) { zoomMode_ = mode; }
std::optional<std::int32_t> rkvPDF::PDFGetZoomMode() const { return zoomMode_; }
void rkvPDF::PDFUseThumbs(bool flag) { useThumbs_ = flag; }
void rkvPDF::PDFUseOutlines(bool flag) { useOutlines_ = flag; }

void rkvPDF::PDFSetLayoutMode(std::int32_t mode) {
  // Codes 0..3 are accepted; any other code is refused and becomes 0.
  if (mode < 0 || mode > 3) {
    refuse("Layout incorrect : ", integer(mode), "Layout will be set to simple single page.", "Layout Mode - ");
    mode = 0;
  }
  layoutMode_ = mode;
}
std::optional<std::int32_t> rkvPDF::PDFGetLayoutMode() const { return layoutMode_; }

void rkvPDF::PDFSetUnit(std::int32_t unit) {
  // k_ is points per unit: 1 for points, about 2.835 for millimetres, about 28.35 for centimetres.
  switch (unit) {
    case 0: k_ = 1.0; break;
    case 1: k_ = 72.0 / 25.4; break;
    case 2: k_ = 72.0 / 2.54; break;
    default:
      refuse("Incorrect Unit of Measure : ", integer(unit), "Using centimeter ", "Error in measurement unit - ");
      k_ = 72.0 / 2.54;
      break;
  }
}

std::string rkvPDF::PDFGetUnit() const {
  // The exact comparisons hold because PDFSetUnit and PDFInit assign these same expressions. Any
  // other k_ gives an empty text.
  if (k_ == 1.0) return "pt";
  if (k_ == 72.0 / 25.4) return "mm";
  if (k_ == 72.0 / 2.54) return "cm";
  return {};
}

void rkvPDF::PDFOrientation(std::int32_t orientation) {
  Slot& slot = currentSlot();
  // Sizes are rounded to whole points first, so A4 becomes 595 × 842. Code 0 swaps them (842 ×
  // 595), and so does each further call with 0. Code 1 keeps the current order, only rounded.
  const double w = cint(slot.width);
  const double h = cint(slot.height);
  if (orientation == 0) {
    slot.width = h;
    slot.height = w;
    slot.orientation = 'l';
    return;
  }
  if (orientation != 1) {
    refuse("Orientation set incorrectly: ", integer(orientation), "Orientation set to portrait.",
           "Error in orientation - ");
  }
  slot.width = w;
  slot.height = h;
  slot.orientation = 'p';
}

void rkvPDF::PDFFormatPage(std::int32_t format) {
  // Index into kFormats: 0 A4, 1 A3, 2 A5, 3 Letter, 4 Legal; an out-of-range index is refused and
  // gives A4.
  if (format < 0 || format > 4) {
    refuse("Format page set incorrectly : ", integer(format), "Format page set to A4.", "Format Page - ");
    format = 0;
  }
  currentSlot().width = kFormats[format].width;
  currentSlot().height = kFormats[format].height;
}

void rkvPDF::PDFFormatPage(const std::vector<double>& widthHeight) {
  // The first two values are width and height, and any further ones are ignored. Fewer than two
  // are listed in the message, then A4 is used.
  if (widthHeight.size() < 2) {
    std::string shown;
    for (double v : widthHeight) shown += (shown.empty() ? "" : " ") + valueText(v);
    refuse("Format page set incorrectly : ", shown, "Format page set to A4", "Format Page - ");
    PDFFormatPage(std::int32_t{0});
    return;
  }
  currentSlot().width = widthHeight[0];
  currentSlot().height = widthHeight[1];
}

void rkvPDF::PDFFormatPage(std::int16_t format) {
  // The int16, double and text overloads always refuse and set A4; only the int32 and vector
  // overloads take a size.
  refuse("Format page set incorrectly : ", integer(format), "Format page set to A4", "Format Page - ");
  PDFFormatPage(std::int32_t{0});
}

void rkvPDF::PDFFormatPage(double format) {
  refuse("Format page set incorrectly : ", valueText(format), "Format page set to A4", "Format Page - ");
  PDFFormatPage(std::int32_t{0});
}

void rkvPDF::PDFFormatPage(const std::string& format) {
  refuse("Format page set incorrectly : ", format, "Format page set to A4", "Format Page - ");
  PDFFormatPage(std::int32_t{0});
}

int rkvPDF::PDFPageNumber() const { return pageCount_; }
int rkvPDF::PDFNbPage() const { return nbPage_; }

// Stored as Windows-1252. These must be set before PDFBeginDoc, which writes the information
// object once.
void rkvPDF::PDFProducer(const std::string& text) { producer_ = utf8ToCp1252(text); }
void rkvPDF::PDFSubject(const std::string& text) { subject_ = utf8ToCp1252(text); }
void rkvPDF::PDFKeywords(const std::string& text) { keywords_ = utf8ToCp1252(text); }
void rkvPDF::PDFCreator(const std::string& text) { creator_ = utf8ToCp1252(text); }
void rkvPDF::PDFAuthor(const std::string& text) { author_ = utf8ToCp1252(text); }
void rkvPDF::PDFTitle(const std::string& text) { title_ = utf8ToCp1252(text); }

// Changes the current slot, which after PDFEndPage belongs to the next page.
void rkvPDF::PDFPageHeight(double height) { currentSlot().height = height; }
double rkvPDF::PDFGetPageHeight() const { return currentSlot().height; }
void rkvPDF::PDFPageWidth(double width) { currentSlot().width = width; }
double rkvPDF::PDFGetPageWidth() const { return currentSlot().width; }

// Margins are stored rounded by cint, a half going to the even neighbour: 2.5 becomes 2.
void rkvPDF::PDFSetLeftMargin(double value) { leftMargin_ = cint(value); }
double rkvPDF::PDFGetLeftMargin() const { return leftMargin_; }
void rkvPDF::PDFSetRightMargin(double value) { rightMargin_ = cint(value); }
double rkvPDF::PDFGetRightMargin() const { return rightMargin_; }
void rkvPDF::PDFSetTopMargin(double value) { topMargin_ = cint(value); }
double rkvPDF::PDFGetTopMargin() const { return topMargin_; }
void rkvPDF::PDFSetBottomMargin(double value) { bottomMargin_ = cint(value); }
double rkvPDF::PDFGetBottomMargin() const { return bottomMargin_; }
void rkvPDF::PDFSetCellMargin(double value) { cellMargin_ = cint(value); }
double rkvPDF::PDFGetCellMargin() const { return cellMargin_; }

// -1 for right or bottom means "same as left or top". The caller's variables receive the values
// actually used.
void rkvPDF::PDFSetMargins(int& left, int& top, int& right, int& bottom) {
  leftMargin_ = left;
  topMargin_ = top;
  if (right == -1) right = left;
  if (bottom == -1) bottom = top;
  rightMargin_ = right;
  bottomMargin_ = bottom;
}

int rkvPDF::PDFGetX() const { return cint(x_); }
int rkvPDF::PDFGetY() const { return cint(y_); }

// ---------------------------------------------------------------- colours and alignment

std::string rkvPDF::colourOperator(const PdfRgb& c, const char* kind) const {
  std::string out;
  out.reserve(24);
  // Each component is rounded, divided by 255 and written with three decimals: 255, 128, 0 gives
  // "1.000 0.502 0.000 rg".
  for (const double part : {c.red, c.green, c.blue}) {
    pdftext::appendReal(out, cint(part) / 255.0, 3);
    out += ' ';
  }
  out += kind;
  return out;
}

PdfRgb rkvPDF::colourFromNumber(std::int32_t colour) {
  // Out-of-range numbers throw PdfError instead of being refused with a message.
  if (colour < 0 || colour > 0xFFFFFF) {
    throw PdfError("La couleur " + integer(colour) + " est hors de 0 .. &HFFFFFF.");
  }
  // The number holds blue in its high byte and red in its low one: 0x0080FF, which is 33023, gives
  // blue 0, green 128 and red 255.
  const std::int32_t blue = colour / 65536;
  const std::int32_t green = (colour - blue * 65536) / 256;
  const std::int32_t red = colour - blue * 65536 - green * 256;
  return PdfRgb{static_cast<double>(red), static_cast<double>(green), static_cast<double>(blue)};
}

PdfRgb rkvPDF::colourFromText(const std::string& colour, bool& ok) const {
  // Without a leading "#", ok is false and the caller refuses the text.
  ok = !colour.empty() && colour[0] == '#';
  if (!ok) return PdfRgb{};
  const std::string padded = "000000" + colour;
  // The last six characters are read as RRGGBB pairs, so "#FF8000" gives 255, 128, 0; any non-hex
  // character among them throws PdfError.
  const std::string hex = padded.substr(padded.size() - 6);
  auto digit = [&](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    throw PdfError("La couleur " + colour + " n'est pas une couleur hexad\u00E9cimale.");
  };
  auto pair = [&](std::size_t at) { return static_cast<double>(digit(hex[at]) * 16 + digit(hex[at + 1])); };
  return PdfRgb{pair(0), pair(2), pair(4)};
}

void rkvPDF::PDFSetTextColor(std::int32_t colour) {
  // A page switches between a few colours hundreds of times: the last two are kept.
  for (const NumberedColour& known : textColours_) {
    if (!known.text.empty() && known.number == colour) {
      textColour_ = known.text;
      return;
    }
  }
  textColour_ = colourOperator(colourFromNumber(colour), "rg");
  NumberedColour& slot = textColours_[nextTextColour_];
  nextTextColour_ = (nextTextColour_ + 1) % textColours_.size();
  slot.number = colour;
  slot.text = textColour_;
}
// RGB and text colours bypass the cache.
void rkvPDF::PDFSetTextColor(const PdfRgb& colour) { textColour_ = colourOperator(colour, "rg"); }
void rkvPDF::PDFSetTextColor(const std::string& colour) {
  bool ok = false;
  const PdfRgb c = colourFromText(colour, ok);
  // After the refusal, the colour that colourFromText returned is written all the same.
  if (!ok) refuse("Invalid HTMl color set", colour, "Set color to  black.", "Text Color ");
  textColour_ = colourOperator(c, "rg");
}
std::string rkvPDF::PDFGetTextColor() const { return textColour_; }

// The line colour uses the stroke operator "RG"; the draw and text colours use the fill operator
// "rg".
void rkvPDF::PDFSetLineColor(std::int32_t colour) { lineColour_ = colourOperator(colourFromNumber(colour), "RG"); }
void rkvPDF::PDFSetLineColor(const PdfRgb& colour) { lineColour_ = colourOperator(colour, "RG"); }
void rkvPDF::PDFSetLineColor(const std::string& colour) {
  bool ok = false;
  const PdfRgb c = colourFromText(colour, ok);
  if (!ok) refuse("Invalid line color set ", colour, "Setting line color to black.", "Line Color - ");
  lineColour_ = colourOperator(c, "RG");
}
std::string rkvPDF::PDFGetLineColor() const { return lineColour_; }

void rkvPDF::PDFSetDrawColor(std::int32_t colour) { drawColour_ = colourOperator(colourFromNumber(colour), "rg"); }
void rkvPDF::PDFSetDrawColor(const PdfRgb& colour) { drawColour_ = colourOperator(colour, "rg"); }
void rkvPDF::PDFSetDrawColor(const std::string& colour) {
  bool ok = false;
  const PdfRgb c = colourFromText(colour, ok);
  if (!ok) refuse("Invalid Draw Color set ", colour, "Using black.", "Draw Color - ");
  drawColour_ = colourOperator(c, "rg");
}
std::string rkvPDF::PDFGetDrawColor() const { return drawColour_; }

void rkvPDF::PDFSetAlignement(std::int32_t alignment) {
  // Codes: 0 centre, 1 left, 2 right, 3 "FJ"; any other code is refused and gives left.
  switch (alignment) {
    case 0: alignment_ = "C"; break;
    case 1: alignment_ = "L"; break;
    case 2: alignment_ = "R"; break;
    case 3: alignment_ = "FJ"; break;
    default:
      refuse("Invalid alignment set. : ", integer(alignment), "Using left alignment.", "Alignment - ");
      alignment_ = "L";
      break;
  }
}

std::string rkvPDF::PDFGetAlignement() const {
  // Any code other than C or R, "FJ" included, is reported as "Left".
  if (alignment_ == "C") return "Center";
  if (alignment_ == "R") return "Right";
  return "Left";
}

// ---------------------------------------------------------------- fonts

void rkvPDF::PDFLoadAfm(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code ec;
  // An unreadable folder throws PdfError; unreadable entries are skipped.
  std::filesystem::directory_iterator it(folder, ec);
  if (ec) throw PdfError("Le dossier des polices " + folder + " est illisible : " + SystemErrorText(ec) + ".");
  for (const auto& entry : it) {
    std::error_code fileEc;
    if (!entry.is_regular_file(fileEc)) continue;
    const std::string name = entry.path().filename().string();
    if (isAfmFileName(name)) files.push_back(name);
  }
  // A folder with no metric files leaves the font list, the folder and the cache as they were.
  if (files.empty()) return;
  // A fixed order whatever the directory order or the locale.
  std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
    // ASCII letters are compared without case first, with plain byte order deciding ties, so
    // "Arial.afm" always comes before "arial.afm".
    const std::string ua = upper(a), ub = upper(b);
    return ua != ub ? ua < ub : a < b;
  });
  // The current font is forgotten because F numbers follow positions in fonts_, which now change.
  forgetCurrentFont();
  fontFiles_ = files;
  fonts_.clear();
  // The last four characters, the extension, are dropped: "Helvetica.afm" becomes the /BaseFont
  // "Helvetica".
  for (const auto& f : files) fonts_.push_back(f.substr(0, f.size() - 4));
  afmFolder_ = folder;
  metricsCache_.clear();
}

}  // namespace tarn
