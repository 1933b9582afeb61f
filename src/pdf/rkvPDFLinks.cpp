// Links and bookmarks of the PDF writer.

#include "pdf/rkvPDF.h"

#include "common/Cp1252.h"
#include "pdf/PdfContent.h"
#include "pdf/PdfText.h"

#include <algorithm>
#include <cmath>

namespace tarn {

using pdfcontent::F;
using pdftext::integer;

// linkOnImage_ holds only for this call. objectText_ and the flag are cleared even when link is
// empty, so the next link is not sized from this object.
void rkvPDF::attachUrlLink(const std::string& link, const std::string& kind, double x, double y) {
  linkOnImage_ = kind == "IMAGE";
  if (!link.empty()) {
    std::string target;
    // target starts empty, so link() uses the link itself as the address.
    this->link(x, y, link, target);
  }
  objectText_.clear();
  linkOnImage_ = false;
}

// A caller's empty target gets the UTF-8 text back, not the converted copy.
void rkvPDF::PDFLink(double x, double y, const std::string& text, std::string& target) {
  std::string t = utf8ToCp1252(target);
  link(x, y, utf8ToCp1252(text), t);
  if (target.empty()) target = text;
}

// Draws the visible part through textOut, then records the clickable area; the markers bracket
// both in the content. The area's size depends on the object drawn just before.
void rkvPDF::link(double x, double y, const std::string& text, std::string& target) {
  // A zero size would give a zero-height area and an unusable Tf.
  if (font_.size == 0) font_.size = 10;
  append("%DEBUT_LINK/%");
  // textOut reads this flag to draw the bar and clears it itself.
  font_.underline = true;
  // Link area size in points.
  double w = 0, h = 0;
  const std::string none;
  double tx = x, ty = y;
  // An image's area is its size in whole user units, turned into points. The empty text only moves
  // the pen.
  if (linkOnImage_) {
    PDFSetTextColor(std::int32_t{0xFF0000});
    w = std::floor(lastObjectW_) * k_;
    h = std::floor(lastObjectH_) * k_;
    textOut(none, tx, ty);
  } else if (objectKind_ == "ELLIPSE" || objectKind_ == "CELL") {
    w = std::floor(widthPoints(objectText_, measuredFontName(), font_.size));
    h = font_.size;
    textOut(none, tx, ty);
  } else if (objectKind_ == "RECTANGLE") {
    w = rectangleWidth_ * k_;
    h = font_.size;
    textOut(none, tx, ty);
  } else {
    w = std::floor(widthPoints(text, measuredFontName(), font_.size));
    h = font_.size;
    textOut(text, tx, ty);
  }
  linkOnImage_ = false;
  font_.underline = false;
  // Clearing the kind makes the next link a plain text link unless the kind is set again.
  objectKind_.clear();
  if (target.empty()) target = text;
  addLinkArea(x, y, w, h, target);
  append("%FIN_LINK/%");
}

// links_ holds one list per page and grows to pageCount_. The area goes to the current page, with
// its top edge flipped into PDF coordinates.
void rkvPDF::addLinkArea(double x, double y, double wPoints, double hPoints, const std::string& address) {
  // Before the first page there is no list to hold the area, so it is dropped.
  if (pageCount_ < 1) return;  // no page yet
  if (links_.size() < static_cast<std::size_t>(pageCount_)) links_.resize(static_cast<std::size_t>(pageCount_));
  links_[static_cast<std::size_t>(pageCount_ - 1)].push_back(
      LinkArea{x * k_, pageHeight() - y * k_, wPoints, hPoints, address});
}

// ---------------------------------------------------------------- bookmarks

void rkvPDF::PDFSetBookmark(const std::string& title, int level, double y) {
  // -1 means the current position.
  if (y == -1) y = y_;
  Bookmark b;
  b.title = utf8ToCp1252(title);
  b.level = level;
  b.y = y;
  // A bookmark set before any page points to page 1.
  b.page = std::max(pageCount_, 1);
  bookmarks_.push_back(std::move(b));
}

// First pass links the bookmarks into a tree, with lru holding the latest index seen at each
// level. Second pass writes them as objects base to base + n - 1, followed by the root. Levels 0,
// 1, 1, 0 give: 0.first 1, 0.last 2, 1.next 2, 0.next 3, root Last base + 3.
void rkvPDF::writeOutlines() {
  if (bookmarks_.empty()) return;
  const int n = static_cast<int>(bookmarks_.size());
  std::vector<int> lru;
  int prev = -1;
  for (int i = 0; i < n; ++i) {
    Bookmark& bm = bookmarks_[static_cast<std::size_t>(i)];
    // A level may rise by one step at most; the first bookmark is at the top.
    const int level = std::clamp(bm.level, 0, prev + 1);
    if (level > 0) {
      // The parent is the latest bookmark one level up. Each child overwrites last, but first is
      // set only on stepping deeper.
      const int parent = lru[static_cast<std::size_t>(level - 1)];
      bm.parent = parent;
      bookmarks_[static_cast<std::size_t>(parent)].last = i;
      if (level > prev) bookmarks_[static_cast<std::size_t>(parent)].first = i;
    } else {
      bm.parent = -1;
    }
    if (level <= prev && i > 0) {
      // The previous sibling is the latest bookmark at this level, even when deeper ones came
      // between.
      const int q = lru[static_cast<std::size_t>(level)];
      bookmarks_[static_cast<std::size_t>(q)].next = i;
      bm.previous = q;
    }
    // Truncating drops deeper levels, so a later child cannot attach to a stale parent.
    lru.resize(static_cast<std::size_t>(level) + 1);
    lru[static_cast<std::size_t>(level)] = i;
    prev = level;
  }
  const int base = objectCounter_ + 1;
  const int root = base + n;
  const int images = static_cast<int>(images_.size());
  for (int i = 0; i < n; ++i) {
    const Bookmark& bm = bookmarks_[static_cast<std::size_t>(i)];
    // A page beyond the written pages is clamped to the last one.
    const std::size_t page = static_cast<std::size_t>(std::min(bm.page, pageCount_));
    std::string obj = integer(base + i) + " 0 obj\r\n<</Title (" +
                      pdftext::escape(pdftext::cp1252ToPdfDoc(bm.title)) + ")\r\n";
    obj += "/Parent " + integer(bm.parent < 0 ? root : base + bm.parent) + " 0 R\r\n";
    if (bm.previous >= 0) obj += "/Prev " + integer(base + bm.previous) + " 0 R\r\n";
    if (bm.next >= 0) obj += "/Next " + integer(base + bm.next) + " 0 R\r\n";
    if (bm.first >= 0) obj += "/First " + integer(base + bm.first) + " 0 R\r\n";
    if (bm.last >= 0) obj += "/Last " + integer(base + bm.last) + " 0 R\r\n";
    const double pageHeightPoints = slots_[page - 1].height;
    // The page's object number is pagesObject_ + 1 + images + page. For example pagesObject_ 3, 2
    // images and page 1 give 7.
    obj += "/Dest [" + integer(pagesObject_ + 1 + images + static_cast<int>(page)) + " 0 R /XYZ 0 " +
           F(pageHeightPoints - bm.y * k_) + " null]\r\n/Count 0>>\r\nendobj\r\n";
    writeObject(obj);
  }
  writeObject(integer(root) + " 0 obj\r\n<</Type /Outlines /First " + integer(base) + " 0 R\r\n/Last " +
              integer(base + lru.front()) + " 0 R>>\r\nendobj\r\n");
  outlineRoot_ = root;
}

}  // namespace tarn
