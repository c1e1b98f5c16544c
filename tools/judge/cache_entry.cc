// Writing and reading a cache entry; anything out of place makes the
// entry unreadable rather than half read.
#include "tools/judge/cache_entry.h"

#include <charconv>
#include <cstdio>

#include "tools/judge/digest.h"

namespace judge {

namespace {

// ParseEntry compares this line whole, its newline included, so changing it makes every entry
// written before unreadable.
const char* const FirstLine = "suspects-kit judge cache 1\n";

// Keeps a value on one line, since the reader splits fields at newlines: a tab becomes \x09. Bytes
// from 0x80 up pass unchanged.
std::string Escaped(const std::string& value) {
  std::string out;
  for (char c : value) {
    unsigned byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (byte < 0x20 || byte == 0x7f) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02x", byte);
      out += escape;
    } else {
      out += c;
    }
  }
  return out;
}

// Lower case only, the form Escaped writes, so \x0A is refused where \x0a is read.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The reverse of Escaped; none for text that Escaped could not have written in this form, such as
// an unknown escape.
std::optional<std::string> Unescaped(std::string_view text) {
  std::string out;
  for (size_t k = 0; k < text.size(); k++) {
    unsigned byte = static_cast<unsigned char>(text[k]);
    // Escaped leaves no raw control byte, so one found here means a damaged value.
    if (byte < 0x20 || byte == 0x7f) return std::nullopt;
    if (text[k] != '\\') {
      out += text[k];
      continue;
    }
    // A lone backslash at the end has nothing to escape.
    if (++k >= text.size()) return std::nullopt;
    if (text[k] == '\\') out += '\\';
    else if (text[k] == 'n') out += '\n';
    else if (text[k] == 'r') out += '\r';
    else if (text[k] == 'x' && k + 2 < text.size() && HexDigit(text[k + 1]) >= 0 &&
             HexDigit(text[k + 2]) >= 0) {
      // For \x7f this gives 7 * 16 + 15 = 127. The index then rests on the second digit, and the
      // loop's own step moves past it.
      out += static_cast<char>(HexDigit(text[k + 1]) * 16 + HexDigit(text[k + 2]));
      k += 2;
    } else {
      return std::nullopt;
    }
  }
  return out;
}

// Field names are written unescaped, so a space in one would shift the split between name and
// value.
bool IsWord(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

// Reads lines off the front of the entry's bytes.
class Reader {
 public:
  // Holds a view and copies nothing: the bytes must outlive the reader and whatever it returns.
  explicit Reader(std::string_view bytes) : rest_(bytes) {}

  // Text without a closing newline is not a line: it gives none and stays unread.
  std::optional<std::string_view> Line() {
    size_t end = rest_.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view line = rest_.substr(0, end);
    rest_.remove_prefix(end + 1);
    return line;
  }
  // Taken by count and not by line, so a body may hold newlines and zero bytes.
  std::optional<std::string_view> Bytes(size_t count) {
    if (rest_.size() < count) return std::nullopt;
    std::string_view bytes = rest_.substr(0, count);
    rest_.remove_prefix(count);
    return bytes;
  }
  size_t Left() const { return rest_.size(); }

 private:
  std::string_view rest_;
};

// "name value": the value, when the line is one of that name.
std::optional<std::string_view> ValueOf(std::optional<std::string_view> line, std::string_view name) {
  // The space after the name is checked too, so "keys 1" is not taken for "key". A missing line
  // fails like a wrong one.
  if (!line || !line->starts_with(name) || line->size() <= name.size() || (*line)[name.size()] != ' ') {
    return std::nullopt;
  }
  return line->substr(name.size() + 1);
}

}  // namespace

// The first field of that name wins. The pointer reaches into the entry and lasts until its fields
// change.
const std::string* CacheEntry::Field(const std::string& name) const {
  for (const auto& [field, value] : fields) {
    if (field == name) return &value;
  }
  return nullptr;
}

// Only values are escaped: kind, key and names must already fit on a line, and no field may be
// named "body", which ParseEntry takes for the start of the body.
std::string EntryText(const CacheEntry& entry) {
  std::string text = FirstLine;
  text += "kind " + entry.kind + "\nkey " + entry.key + "\n";
  for (const auto& [name, value] : entry.fields) text += name + " " + Escaped(value) + "\n";
  text += "body " + std::to_string(entry.body.size()) + "\n" + entry.body + "\n";
  return text + "sha256 " + DigestOf(text) + "\n";
}

std::optional<CacheEntry> ParseEntry(const std::string& bytes, const std::string& kind,
                                     const std::string& key) {
  // Searched from the end, because the body may hold the same text. The newline found belongs to
  // the covered bytes, hence the + 1.
  size_t check_at = bytes.rfind("\nsha256 ");
  if (check_at == std::string::npos || !bytes.starts_with(FirstLine)) return std::nullopt;
  std::string_view covered = std::string_view(bytes).substr(0, check_at + 1);
  // Comparing the whole remainder also refuses anything after the digest's line.
  if (bytes.substr(check_at + 1) != "sha256 " + DigestOf(covered) + "\n") return std::nullopt;

  Reader reader(covered.substr(std::string_view(FirstLine).size()));
  CacheEntry entry;
  std::optional<std::string_view> value = ValueOf(reader.Line(), "kind");
  if (!value || *value != kind) return std::nullopt;
  entry.kind = kind;
  value = ValueOf(reader.Line(), "key");
  // An intact entry stored under another key's name passes the digest and is stopped here.
  if (!value || *value != key) return std::nullopt;
  entry.key = key;
  for (;;) {
    std::optional<std::string_view> line = reader.Line();
    if (!line) return std::nullopt;
    size_t space = line->find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    std::string_view name = line->substr(0, space);
    if (name == "body") {
      std::string_view count_text = line->substr(space + 1);
      size_t count = 0;
      auto [end, error] = std::from_chars(count_text.data(), count_text.data() + count_text.size(), count);
      // The number must fill the line: "12x" stops early, and an empty count or "-1" is an error.
      if (error != std::errc() || end != count_text.data() + count_text.size()) return std::nullopt;
      std::optional<std::string_view> body = reader.Bytes(count);
      // A body "abc" is written as "body 3", abc and a newline, so an empty line is left after it.
      // With "body 2" this line would be "c", and the entry is refused.
      std::optional<std::string_view> rest = reader.Line();
      if (!body || !rest || !rest->empty() || reader.Left() != 0) return std::nullopt;
      entry.body = *body;
      return entry;
    }
    std::optional<std::string> field = Unescaped(line->substr(space + 1));
    if (!IsWord(name) || !field) return std::nullopt;
    entry.fields.emplace_back(std::string(name), *field);
  }
}

}  // namespace judge
