// A link holds the program and its worlds in its fragment, in base64url,
// and the program's name percent-encoded, after the page's address: the
// page is opened from a file, so nothing of it reaches a server.
#include "grading/playground_link.h"

#include <algorithm>
#include <cstdint>

#include "platform/paths.h"

namespace dodar {

namespace {

/// `bytes` percent-encoded, every byte but ASCII letters, digits and `keep`.
std::string percentEncoded(std::string_view bytes, std::string_view keep) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
        keep.find(c) != std::string_view::npos) {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out;
}

}  // namespace

std::string playgroundPage(Platform& platform) {
  constexpr std::string_view kPage = "zevarev-playground.html";
  const std::string dodar = platform.invokedAs();
  // Found on the search path: where is not known.
  if (fileNamePart(dodar).size() == dodar.size()) return std::string(kPage);
  const std::string parent = folderAbove(dodar);
#ifdef _WIN32
  const std::string share = "share\\dodar\\";
  const std::string built = "build-wasm\\";
  const std::string source = "playground\\page.html";
#else
  const std::string share = "share/dodar/";
  const std::string built = "build-wasm/";
  const std::string source = "playground/page.html";
#endif
  const std::string installed = parent + share + std::string(kPage);
  if (platform.isSameExistingFile(installed, installed)) return installed;
  // In the source tree the page is built into build-wasm/, whether or not
  // it has been built yet.
  if (const std::string page = parent + source; platform.isSameExistingFile(page, page)) {
    return parent + built + std::string(kPage);
  }
  return std::string(kPage);
}

std::string installedPlaygroundPage(std::string_view executable) {
  std::string path = folderAbove(executable) + "share/dodar/zevarev-playground.html";
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

std::string fileAddress(std::string_view path) {
  std::string slashed(path);
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  return std::string(slashed.starts_with('/') ? "file://" : "file:///") +
         percentEncoded(slashed, "-._~/:");
}

std::string base64Url(std::string_view bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  out.reserve(base64UrlLength(bytes.size()));
  size_t at = 0;
  for (; at + 3 <= bytes.size(); at += 3) {
    const uint32_t word = static_cast<unsigned char>(bytes[at]) << 16 |
                          static_cast<unsigned char>(bytes[at + 1]) << 8 |
                          static_cast<unsigned char>(bytes[at + 2]);
    for (int shift = 18; shift >= 0; shift -= 6) out += kAlphabet[(word >> shift) & 63];
  }
  const size_t left = bytes.size() - at;
  if (left > 0) {
    uint32_t word = static_cast<unsigned char>(bytes[at]) << 16;
    if (left == 2) word |= static_cast<unsigned char>(bytes[at + 1]) << 8;
    for (size_t i = 0; i <= left; ++i) out += kAlphabet[(word >> (18 - 6 * i)) & 63];
  }
  return out;
}

std::string playgroundLink(std::string_view page, std::string_view name, std::string_view program,
                           std::string_view worlds) {
  return std::string(page) + "#name=" + percentEncoded(name, "*-._") +
         "&program=" + base64Url(program) + "&worlds=" + base64Url(worlds);
}

size_t base64UrlLength(size_t bytes) {
  return bytes / 3 * 4 + (bytes % 3 == 0 ? 0 : bytes % 3 + 1);
}

}  // namespace dodar
