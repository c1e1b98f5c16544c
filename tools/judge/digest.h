// SHA-256 digests (OpenSSL's) of what decides a cached result: bytes,
// files and folders, each part framed by its length so that no two
// different sequences of parts give the same digest.
#ifndef SUSPECTS_TOOLS_JUDGE_DIGEST_H
#define SUSPECTS_TOOLS_JUDGE_DIGEST_H

#include <memory>
#include <string>
#include <string_view>

struct evp_md_ctx_st;

namespace judge {

class Digest {
 public:
  Digest();
  ~Digest();
  Digest(const Digest&) = delete;
  Digest& operator=(const Digest&) = delete;

  // One part: its length, then its bytes.
  Digest& Add(std::string_view bytes);
  // A file's bytes as one part; false when it cannot be read.
  bool AddFile(const std::string& path);
  // Every regular file under folder, in name order, each as its name
  // relative to folder and its bytes; false when one cannot be read.
  bool AddFolder(const std::string& folder);

  // 64 lowercase hex digits; the digest cannot be added to afterwards.
  std::string Hex();

 private:
  void Update(const void* bytes, size_t count);
  evp_md_ctx_st* context_;
};

// The digest of bytes alone, as hex.
std::string DigestOf(std::string_view bytes);

}  // namespace judge

#endif
