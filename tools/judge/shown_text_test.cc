// Text from a run made fit to show: decoded, escaped, one line.
#include "tools/judge/shown_text.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "grader/messages.h"

namespace {

// The reference the table in Utf8Text is checked against: the same bytes decoded by iconv.
std::string IconvFromCp1251(const std::string& bytes) {
  iconv_t cd = iconv_open("UTF-8", "CP1251");
  std::string in = bytes;
  // Four bytes for each input byte are more than enough, as no Windows-1251 character needs over
  // three in UTF-8.
  std::string out(in.size() * 4 + 4, '\0');
  char* inp = in.data();
  char* outp = out.data();
  size_t inleft = in.size();
  size_t outleft = out.size();
  size_t rc = iconv(cd, &inp, &inleft, &outp, &outleft);
  iconv_close(cd);
  EXPECT_NE(rc, static_cast<size_t>(-1)) << "iconv refused " << bytes;
  // iconv lowers outleft by what it wrote, so this drops the unused tail.
  out.resize(out.size() - outleft);
  return out;
}

TEST(Utf8Text, ReadsEveryWindows1251ByteAsIconvDoes) {
  for (int byte = 0x80; byte <= 0xFF; byte++) {
    if (byte == 0x98) continue;  // left undefined by the code page
    // A high byte at the end of the string is never valid UTF-8, being a stray continuation or a
    // lead with nothing after it, so each one reaches the Windows-1251 branch.
    std::string text = "a" + std::string(1, static_cast<char>(byte));
    EXPECT_EQ(judge::Utf8Text(text), IconvFromCp1251(text)) << "byte " << byte;
  }
  EXPECT_EQ(judge::Utf8Text("\x98"), "\xEF\xBF\xBD");
  EXPECT_EQ(judge::Utf8Text(Grader::MsgBadN), "Неправильное N!!!");
}

struct TextCase {
  const char* what;
  std::string bytes;
  std::string shown;
};

TEST(ShownLine, ShowsOneLineOfValidTextWithNoRawControl) {
  const TextCase cases[] = {
      {"valid UTF-8 stays", "Неправильное N!!!", "Неправильное N!!!"},
      {"the first line only", "first\r\nsecond", "first"},
      {"escape sequences", "a\x1b[1A\x1b[2Kb\tc", "a\\x1b[1A\\x1b[2Kb\\x09c"},
      {"DEL", "a\x7f", "a\\x7f"},
      {"C1 controls in UTF-8", "a\xC2\x85", "a\\u0085"},
      {"bidirectional overrides", "a\xE2\x80\xAE" "b", "a\\u202eb"},
      {"an overlong form is not UTF-8", "\xC0\xAF", "АЇ"},
      {"a surrogate is not UTF-8", "\xED\xA0\x80", "н\xC2\xA0Ђ"},
      {"a sequence cut short is not UTF-8", "ok\xD0", "okР"},
      {"Windows-1251 with a control", "\xCD\xE5\x1b", "Не\\x1b"},
  };
  // The label is printed on a failure, which tells the cases of the loop apart.
  for (const TextCase& c : cases) EXPECT_EQ(judge::ShownLine(c.bytes), c.shown) << c.what;
}

TEST(ShownLine, CutsALongLineByCharacters) {
  std::string cyrillic;
  for (size_t i = 0; i < judge::MaxShownChars + 10; i++) cyrillic += "я";
  std::string shown = judge::ShownLine(cyrillic);
  // Each я is two bytes, so 200 characters are 400 bytes; a cut counted in bytes would fail here.
  EXPECT_EQ(shown, cyrillic.substr(0, 2 * judge::MaxShownChars) + "...");
  // The limit itself is still shown whole, without the dots.
  std::string exact(judge::MaxShownChars, 'x');
  EXPECT_EQ(judge::ShownLine(exact), exact);
}

}  // namespace
