// A PDF of plain ASCII text: one monospaced page after another, for the
// statement CMS shows to contestants.
#ifndef SUSPECTS_TOOLS_EXPORT_PDF_TEXT_H
#define SUSPECTS_TOOLS_EXPORT_PDF_TEXT_H

#include <string>

namespace judge_export {

// text: lines ended by LF, none longer than about 90 characters.
std::string PdfFromText(const std::string& text);

}  // namespace judge_export

#endif
