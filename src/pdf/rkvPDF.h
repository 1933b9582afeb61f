#pragma once
// rkvPDF: a writer of PDF 1.3 documents with text cells, vector drawings, links,
// bookmarks and JPEG images, using the standard Type1 fonts whose metric files
// lie in one folder. The file is written while the document is built; only the
// open page, the page sizes and the object tables stay in memory.
//
// Calling order: create, set the document properties and PDFFileName, PDFBeginDoc,
// page content, PDFEndPage and PDFNewPage for every further page, PDFEndPage,
// PDFEndDoc. Texts are UTF-8 and are written in Windows-1252; characters the code
// page lacks become "?". Positions are in the current unit, from the top-left
// corner of the page.

#include "common/AtomicFile.h"
#include "pdf/AfmMetrics.h"
#include "pdf/JpegHeader.h"
#include "pdf/PdfNotifier.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tarn {

// A colour given as three components, 0..255 each.
struct PdfRgb {
  double red = 0;
  double green = 0;
  double blue = 0;
};

class rkvPDF {
 public:
  // programFolder: where the metric files are looked for first (the font list is
  // loaded from it at once). The clock gives the creation date.
  explicit rkvPDF(PdfNotifier& notifier, std::filesystem::path programFolder = {},
                  PdfClock clock = localNow);
  // An unfinished document leaves no file behind: its temporary file is removed.
  ~rkvPDF();
  rkvPDF(const rkvPDF&) = delete;
  rkvPDF& operator=(const rkvPDF&) = delete;

  // --- document and page settings
  void PDFPathConfiguration(const std::string& path);
  void PDFSetViewerPreferences(std::int32_t preferences);
  void PDFWatermark(const std::string& text);
  void PDFSetZoomMode(std::int32_t mode);
  std::optional<std::int32_t> PDFGetZoomMode() const;  // empty before the first set
  void PDFUseThumbs(bool flag);
  void PDFUseOutlines(bool flag);
  void PDFSetLayoutMode(std::int32_t mode);
  std::optional<std::int32_t> PDFGetLayoutMode() const;
  void PDFSetUnit(std::int32_t unit);  // 0 pt, 1 mm, 2 cm
  std::string PDFGetUnit() const;
  void PDFOrientation(std::int32_t orientation);  // 0 landscape, 1 portrait
  void PDFFormatPage(std::int32_t format);        // 0 A4, 1 A3, 2 A5, 3 Letter, 4 Legal
  void PDFFormatPage(const std::vector<double>& widthHeight);  // points
  // Values of another type are refused (message, then A4).
  void PDFFormatPage(std::int16_t format);
  void PDFFormatPage(double format);
  void PDFFormatPage(const std::string& format);
  int PDFPageNumber() const;
  int PDFNbPage() const;
  void PDFProducer(const std::string& text);
  void PDFSubject(const std::string& text);
  void PDFKeywords(const std::string& text);
  void PDFCreator(const std::string& text);
  void PDFAuthor(const std::string& text);
  void PDFTitle(const std::string& text);

  // --- output file
  // Prepares the file: the document is written to a temporary file in the same
  // folder and renamed into place by PDFEndDoc.
  void PDFFileName(const std::string& path);
  std::string PDFGetFileName() const;
  void PDFConfirm(bool flag);
  // Kept for the client: the writer itself starts no program; the client opens
  // the finished file through the platform when this is set.
  void PDFView(bool flag);
  bool PDFGetView() const;

  void PDFPageHeight(double height);  // points
  double PDFGetPageHeight() const;
  void PDFPageWidth(double width);    // points
  double PDFGetPageWidth() const;
  void PDFSetLeftMargin(double value);
  double PDFGetLeftMargin() const;
  void PDFSetRightMargin(double value);
  double PDFGetRightMargin() const;
  void PDFSetTopMargin(double value);
  double PDFGetTopMargin() const;
  void PDFSetBottomMargin(double value);
  double PDFGetBottomMargin() const;
  void PDFSetCellMargin(double value);  // points
  double PDFGetCellMargin() const;
  // A right or bottom of -1 takes the left or top value, written back.
  void PDFSetMargins(int& left, int& top, int& right, int& bottom);
  int PDFGetX() const;
  int PDFGetY() const;

  // --- drawing
  void PDFSetLineStyle(std::int32_t style);  // 0 solid, 1 dashed, 2 dash-dot, 3 dash-dot-dot
  void PDFSetLineWidth(double width);
  void PDFSetDrawMode(std::int32_t mode);    // 0 stroke, 1 fill, 2 fill and stroke
  void PDFSetFont(std::int32_t family, int size, std::int32_t style);
  // h = 0 draws a circle of diameter w and writes w into h.
  void PDFDrawEllipse(double x, double y, double w, double& h, const std::string& link);
  void PDFDrawPolygon(const std::vector<double>& points);  // x1, y1, x2, y2, ...
  void PDFDrawLineHor(double x, double y, double w);
  void PDFDrawLineVer(double x, double y, double h);
  void PDFDrawLine(double x1, double y1, double x2, double y2);
  void PDFDrawRectangle(double x, double y, double w, double h, const std::string& link);

  // --- colours and alignment
  void PDFSetTextColor(std::int32_t colour);  // 0x00BBGGRR
  void PDFSetTextColor(const std::string& colour);  // "#RRGGBB"
  void PDFSetTextColor(const PdfRgb& colour);
  std::string PDFGetTextColor() const;
  void PDFSetLineColor(std::int32_t colour);
  void PDFSetLineColor(const std::string& colour);
  void PDFSetLineColor(const PdfRgb& colour);
  std::string PDFGetLineColor() const;
  void PDFSetDrawColor(std::int32_t colour);
  void PDFSetDrawColor(const std::string& colour);
  void PDFSetDrawColor(const PdfRgb& colour);
  std::string PDFGetDrawColor() const;
  void PDFSetAlignement(std::int32_t alignment);  // 0 centre, 1 left, 2 right, 3 justified
  std::string PDFGetAlignement() const;

  // --- links and text
  // An empty target means the text is the address; the target then receives it.
  void PDFLink(double x, double y, const std::string& text, std::string& target);
  double PDFTextHeight() const;
  void PDFSetRotation(double angle);  // degrees, counter-clockwise, next PDFTextOut only
  // x from the left margin, y from the top of the page; 0 means the current X or Y,
  // written back.
  void PDFTextOut(const std::string& text, double& x, double& y);
  void PDFSetBorder(std::int32_t border);
  void PDFSetFill(bool fill);
  void PDFCell(const std::string& text, double x, double y, double w, double h,
               const std::string& link = {});

  // --- images
  double PDFImageWidth(const std::string& file);   // pixels; 0 when refused
  double PDFImageHeight(const std::string& file);  // pixels; 0 when refused
  // A zero w or h is derived from the file and written back.
  void PDFImage(const std::string& file, double x, double y, double& w, double& h,
                const std::string& link);

  // --- document sequence
  void PDFBeginDoc();
  // True when the file is complete and in place; false after a failed write
  // (already reported) or when no file could be created.
  bool PDFEndDoc();
  void PDFEndPage();
  void PDFNewPage();

  // --- fonts
  // Width in points; an empty font name means the current font and is written back.
  double PDFGetStringWidth(const std::string& text, std::string& fontName, int size);
  void PDFLoadAfm(const std::string& folder);
  void PDFInit();
  // y = -1 means the current Y.
  void PDFSetBookmark(const std::string& title, int level, double y);

  // The base font names declared in every document, in font number order.
  const std::vector<std::string>& fontList() const { return fonts_; }

 private:
  struct Slot {
    double width = 0;   // points
    double height = 0;  // points
    char orientation = 'p';
  };
  struct LinkArea {
    double left = 0, top = 0, width = 0, height = 0;  // points, from the bottom of the page
    std::string address;                               // Windows-1252
  };
  struct Bookmark {
    std::string title;  // Windows-1252
    int level = 0;
    double y = 0;
    int page = 0;
    int parent = -1;  // -1 = the outline root
    int first = -1, last = -1, next = -1, previous = -1;
  };
  struct Image {
    JpegHeader header;
    std::vector<std::uint8_t> data;
  };
  struct Font {
    std::string name;  // base font name
    bool italic = false, bold = false, underline = false;
    int size = 0;
  };

  // output
  void write(std::string_view text);
  void write(std::initializer_list<std::string_view> pieces);
  void recordObjectOffset(std::size_t skip = 0);
  void writeObject(std::string_view text, std::size_t skip = 0);
  // One write made of several pieces (a page's content is not copied).
  void writeObject(std::initializer_list<std::string_view> pieces, std::size_t skip = 0);
  void failWrite(const std::string& what);
  // Hands the pending bytes to the file; false (and the failure kept) when it cannot take them.
  bool flushPending();
  // Hands `bytes` to the file straight away, the same way.
  bool handOn(std::string_view bytes);
  static constexpr std::size_t kBlockSize = 64 * 1024;  // bytes gathered before a write
  void discardTemporary();
  // settings
  void refuse(const std::string& complaint, const std::string& value, const std::string& fallback,
              const std::string& context);
  Slot& currentSlot();
  const Slot& currentSlot() const;
  double pageHeight() const;  // points, of the page being written
  std::string colourOperator(const PdfRgb& c, const char* kind) const;
  PdfRgb colourFromText(const std::string& colour, bool& ok) const;
  static PdfRgb colourFromNumber(std::int32_t colour);
  // fonts and text
  const FontMetrics& metrics(const std::string& fontName);
  std::string measuredFontName() const;
  const FontMetrics& currentMetrics();
  double currentWidth(std::string_view cp1252);  // points, current font and size
  int fontNumber();
  void forgetCurrentFont();
  double widthPoints(std::string_view cp1252, const std::string& fontName, int size);
  void append(const std::string& line);
  void writeCellLine(std::string_view s, double x, double y, double w, double h, const std::string& link);
  // The frame of a cell line, taken from the border setting (which is then cleared).
  struct CellFrame {
    const char* fill = nullptr;  // the background rectangle's operator; none without one
    bool left = false, top = false, right = false, bottom = false;
  };
  CellFrame takeCellFrame();
  // Points from the line's left to its text, by the alignment; a justified line sets the word spacing.
  double cellTextOffset(std::string_view s, double w);
  void writeCellFrame(const CellFrame& frame, double x, double y, double w, double h);
  void writeCellText(std::string_view s, double xPoints, double baselinePoints);
  std::string underlineOperator(bool cell, std::string_view s, double x0, double y0);
  void rotateTextMatrix(double angle, double x, double y);
  void textOut(const std::string& cp1252, double& x, double& y);
  // drawing and links
  std::string point(double x, double y) const;
  void paintColours(std::string& op, bool rectangle);
  void drawWatermark();
  void attachUrlLink(const std::string& link, const std::string& kind, double x, double y);
  void link(double x, double y, const std::string& cp1252Text, std::string& cp1252Target);
  void addLinkArea(double x, double y, double wPoints, double hPoints, const std::string& address);
  // images
  bool checkImageName(const std::string& file);
  std::optional<Image> readImage(const std::string& file);
  // document end
  void endContentObject();
  void writeFontObjects();
  void writePagesObject();
  void writeResourcesObject();
  void writeImageObject(std::size_t i);
  void writePageObject(int page);
  void writeOutlines();
  void writeCatalogObject();
  void writeXrefAndTrailer();
  void beginContentObject();

  PdfNotifier& notifier_;
  PdfClock clock_;
  std::filesystem::path programFolder_;

  // output
  std::string fileName_;
  std::filesystem::path fullPath_;
  std::unique_ptr<AtomicFile> file_;  // open while the document is written
  std::string pending_;               // bytes not yet handed to file_
  bool writeFailed_ = false;
  std::string failure_;
  bool confirm_ = false;
  bool view_ = false;
  bool begun_ = false;
  bool ended_ = false;
  bool succeeded_ = false;  // the file is complete and in place
  bool cancelled_ = false;  // the user gave up creating the file
  int nbPage_ = -1;

  // bookkeeping
  int objectCounter_ = 0;
  long long bytes_ = 0;
  std::vector<long long> offsets_;  // by object number; entry 0 unused
  int pageCount_ = 0;
  std::vector<Slot> slots_;         // slot i - 1 is page i
  int pagesObject_ = 0, resourcesObject_ = 0, catalogObject_ = 0, outlineRoot_ = 0;
  std::vector<int> fontObjects_;

  std::string objectBuffer_;
  std::string content_;

  // settings
  double k_ = 72.0 / 2.54;
  int leftMargin_ = 0, topMargin_ = 0, rightMargin_ = 0, bottomMargin_ = 0;
  int cellMargin_ = 0;
  double x_ = 0, y_ = 0;
  std::optional<std::int32_t> zoomMode_;
  std::optional<std::int32_t> layoutMode_;
  std::optional<std::int32_t> viewerPreferences_;
  bool useThumbs_ = false, useOutlines_ = false;
  std::string producer_, author_, creator_, keywords_, subject_, title_;  // Windows-1252
  std::string textColour_ = "0 g", lineColour_ = "0 G", drawColour_ = "0 g";
  struct NumberedColour {
    std::int32_t number = 0;
    std::string text;  // empty: unused
  };
  std::array<NumberedColour, 2> textColours_;  // PDFSetTextColor's last numbers and their operators
  std::size_t nextTextColour_ = 0;
  std::string alignment_;

  // fonts
  std::filesystem::path afmFolder_;
  std::vector<std::string> fonts_;      // base font names
  std::vector<std::string> fontFiles_;  // their metric file names
  std::map<std::string, FontMetrics> metricsCache_;
  Font font_;
  const FontMetrics* fontMetrics_ = nullptr;  // of the current font, once looked up
  int fontNumber_ = 0;                         // of the current font, once looked up

  // text and cells
  std::string border_;
  bool fill_ = false;
  double wordSpacing_ = 0;
  double rotation_ = 0;

  // drawing
  std::string dash_;
  double lineWidth_ = 0.567;
  std::string drawMode_;
  bool watermark_ = false;
  std::string watermarkText_;  // Windows-1252

  // links
  std::string objectKind_;
  std::string objectText_;
  int rectangleWidth_ = 0;
  bool linkOnImage_ = false;
  double lastObjectW_ = 0, lastObjectH_ = 0;
  std::vector<std::vector<LinkArea>> links_;  // by page - 1

  std::vector<Bookmark> bookmarks_;
  std::vector<Image> images_;
};

}  // namespace tarn
