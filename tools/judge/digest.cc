// SHA-256 through OpenSSL's EVP interface.
#include "tools/judge/digest.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "tools/judge/files.h"

namespace fs = std::filesystem;

namespace judge {

// Feeds parts into one running SHA-256 context. Add is the framing step that AddFile and AddFolder
// build on, and Hex ends the context, so it comes last. An OpenSSL failure throws, while an
// unreadable file or folder returns false. After AddFolder returns false, part of the folder may
// already be in the digest.
Digest::Digest() : context_(EVP_MD_CTX_new()) {
  if (context_ == nullptr || EVP_DigestInit_ex(context_, EVP_sha256(), nullptr) != 1) {
    // The destructor does not run when a constructor throws, so the context is freed here; freeing
    // null does nothing.
    EVP_MD_CTX_free(context_);
    throw std::runtime_error("cannot start a SHA-256 digest (OpenSSL)");
  }
}

Digest::~Digest() { EVP_MD_CTX_free(context_); }

void Digest::Update(const void* bytes, size_t count) {
  if (EVP_DigestUpdate(context_, bytes, count) != 1) {
    throw std::runtime_error("cannot add to a SHA-256 digest (OpenSSL)");
  }
}

Digest& Digest::Add(std::string_view bytes) {
  uint8_t length[8];
  uint64_t size = bytes.size();
  // Lowest byte first on any machine: a size of 258 gives 2, 1, then six zeros.
  for (int k = 0; k < 8; k++) length[k] = static_cast<uint8_t>(size >> (8 * k));
  Update(length, sizeof length);
  Update(bytes.data(), bytes.size());
  return *this;
}

bool Digest::AddFile(const std::string& path) {
  std::optional<std::string> bytes = ReadWholeFile(path);
  if (!bytes) return false;
  Add(*bytes);
  return true;
}

bool Digest::AddFolder(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    if (it->is_regular_file(error)) names.push_back(fs::relative(it->path(), folder).string());
  }
  if (error) return false;
  // The walk comes in no specified order; sorting makes equal folders digest alike.
  std::sort(names.begin(), names.end());
  // The count marks where the folder's parts end and later ones begin.
  Add(std::to_string(names.size()));
  for (const std::string& name : names) {
    if (!Add(name).AddFile(folder + "/" + name)) return false;
  }
  return true;
}

std::string Digest::Hex() {
  unsigned char value[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_DigestFinal_ex(context_, value, &size) != 1) {
    throw std::runtime_error("cannot end a SHA-256 digest (OpenSSL)");
  }
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int k = 0; k < size; k++) {
    hex += digits[value[k] >> 4];
    hex += digits[value[k] & 15];
  }
  return hex;
}

std::string DigestOf(std::string_view bytes) {
  Digest digest;
  return digest.Add(bytes).Hex();
}

}  // namespace judge
