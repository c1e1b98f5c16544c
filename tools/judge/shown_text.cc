// Making text fit to show: decoding, escaping, cutting.
#include "tools/judge/shown_text.h"

#include <cstdint>
#include <cstdio>

namespace judge {

namespace {

// Windows-1251 bytes 80h to BFh; C0h to FFh are А to я in order.
constexpr uint16_t Cp1251High[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

// Splits the code point into six-bit groups, high bits first, and marks each byte after the lead
// with 0x80. U+044F (я) takes the two-byte branch: 0xC0 | 0x11 gives D1 and 0x80 | 0x0F gives 8F.
// The caller must pass a valid code point, since nothing here is checked.
void AppendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Decodes the UTF-8 character at text[at], advancing at; false when the
// bytes there are not one (overlong forms and surrogates included).
bool NextUtf8(std::string_view text, size_t& at, uint32_t& code) {
  auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
  uint8_t lead = byte(at);
  // Length 0 refuses a lead byte that can start no character: 80h to BFh only continue one, C0h
  // and C1h could only begin overlong forms, and from F5h on the code would pass U+10FFFF.
  size_t length = lead < 0x80 ? 1 : lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
  if (length == 0 || at + length > text.size()) return false;
  // The mask keeps the lead's own bits of the code: 0x1F for two bytes, 0x0F for three, 0x07 for
  // four.
  code = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t k = 1; k < length; k++) {
    if ((byte(at + k) & 0xC0) != 0x80) return false;
    code = (code << 6) | (byte(at + k) & 0x3F);
  }
  // Indexed by length, so that a longer form of a small code is refused: E0 80 AF decodes to 0x2F,
  // below the 0x800 that three bytes must reach.
  constexpr uint32_t Smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < Smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
  at += length;
  return true;
}

bool IsUtf8(std::string_view text) {
  uint32_t code = 0;
  for (size_t at = 0; at < text.size();) {
    if (!NextUtf8(text, at, code)) return false;
  }
  return true;
}

bool IsControl(uint32_t code) {
  return code < 0x20 || (code >= 0x7F && code < 0xA0) || (code >= 0x202A && code <= 0x202E) ||
         (code >= 0x2066 && code <= 0x2069);
}

void AppendEscaped(std::string& out, uint32_t code) {
  char escape[16];
  if (code < 0x80) std::snprintf(escape, sizeof escape, "\\x%02x", code);
  else std::snprintf(escape, sizeof escape, "\\u%04x", code);
  out += escape;
}

}  // namespace

std::string Utf8Text(std::string_view bytes) {
  // One bad byte decides for the whole string: even its valid UTF-8 sequences are then read byte
  // by byte as Windows-1251.
  if (IsUtf8(bytes)) return std::string(bytes);
  std::string out;
  for (char c : bytes) {
    uint8_t byte = static_cast<uint8_t>(c);
    if (byte < 0x80) out += c;
    else if (byte >= 0xC0) AppendUtf8(out, 0x410 + (byte - 0xC0u));
    else AppendUtf8(out, Cp1251High[byte - 0x80]);
  }
  return out;
}

std::string ShownLine(std::string_view bytes) {
  // Cut before decoding, so that a broken byte on a later line cannot turn the first line into
  // Windows-1251.
  std::string text = Utf8Text(bytes.substr(0, bytes.find_first_of("\r\n")));
  std::string out;
  size_t shown = 0;
  uint32_t code = 0;
  for (size_t at = 0; at < text.size(); shown++) {
    // Tested with a character still to come, so a text of exactly MaxShownChars gets no dots. An
    // escape counts as one character, though it takes four or six places.
    if (shown == MaxShownChars) return out + "...";
    size_t start = at;
    NextUtf8(text, at, code);  // valid by now
    if (IsControl(code)) AppendEscaped(out, code);
    else out.append(text, start, at - start);
  }
  return out;
}

}  // namespace judge
