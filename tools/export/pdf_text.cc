// Writing the PDF: a catalog, a page tree, one content stream per page in
// the standard Courier font (which every viewer has), and the cross
// reference table with each object's byte offset.
#include "tools/export/pdf_text.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace judge_export {

namespace {

constexpr int PageWidth = 595;   // A4 in points
constexpr int PageHeight = 842;
constexpr int Margin = 56;
constexpr int FontSize = 10;
constexpr int Leading = 12;
// Whole lines between the margins: (842 - 112) / 12 gives 60.
constexpr size_t LinesPerPage = (PageHeight - 2 * Margin) / Leading;

// A final LF adds no empty line, but an LF in the middle of an empty line does count: "a\n\nb\n"
// gives "a", "" and "b". Empty text gives no lines.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// A PDF string literal: backslash, parentheses escaped; nothing but ASCII.
std::string Literal(const std::string& line) {
  std::string out = "(";
  for (char c : line) {
    if (c == '\\' || c == '(' || c == ')') out += '\\';
    // The test is per byte, so a two-byte UTF-8 character becomes two question marks, and a tab
    // becomes one.
    out += (c >= 0x20 && c < 0x7F) ? c : '?';
  }
  return out + ")";
}

// TL sets the leading and the ' operator moves down by it before showing its string. The start at
// 842 - 56 - 10 = 776 therefore puts the first baseline at 764 and the 60th at 56, right on the
// bottom margin.
std::string PageStream(const std::vector<std::string>& lines, size_t first, size_t count) {
  std::string s = "BT /F1 " + std::to_string(FontSize) + " Tf " + std::to_string(Leading) +
                  " TL " + std::to_string(Margin) + " " +
                  std::to_string(PageHeight - Margin - FontSize) + " Td\n";
  for (size_t i = first; i < first + count; i++) s += Literal(lines[i]) + " '\n";
  return s + "ET\n";
}

}  // namespace

std::string PdfFromText(const std::string& text) {
  std::vector<std::string> lines = SplitLines(text);
  // Rounds up, so 61 lines take two pages; empty text still gets one blank page.
  size_t pages = lines.empty() ? 1 : (lines.size() + LinesPerPage - 1) / LinesPerPage;

  // Objects: 1 catalog, 2 page tree, 3 font, then a page and its stream
  // for each page.
  std::vector<std::string> objects;
  std::string kids;
  // Page p is object 4 + 2p and its stream 5 + 2p, so the second page is 6 and 7. These numbers
  // hold only while the pushes below keep their order.
  for (size_t p = 0; p < pages; p++) kids += std::to_string(4 + 2 * p) + " 0 R ";
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>");
  for (size_t p = 0; p < pages; p++) {
    size_t first = p * LinesPerPage;
    // The inner min keeps the unsigned subtraction from wrapping. Of 61 lines, the second page
    // gets min(60, 61 - 60) = 1.
    size_t count = std::min(LinesPerPage, lines.size() - std::min(lines.size(), first));
    std::string stream = PageStream(lines, first, count);
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(PageWidth) +
                      " " + std::to_string(PageHeight) + "] /Resources << /Font << /F1 3 0 R >> >> " +
                      "/Contents " + std::to_string(5 + 2 * p) + " 0 R >>");
    // The stream ends in a newline, which Length counts, so endstream starts on a line of its own.
    objects.push_back("<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream +
                      "endstream");
  }

  std::string pdf = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); i++) {
    // Taken before the object is appended, so it points at the object's number, as the cross
    // reference table requires.
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  size_t xref = pdf.size();
  // Object 0 heads the list of free objects, which is why the table and Size below count one more
  // than the objects written.
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t offset : offsets) {
    char entry[24];
    // PDF entries are exactly 20 bytes each, the space before the newline included, so that a
    // reader can seek to one by its number.
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
    pdf += entry;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

}  // namespace judge_export
