// Where the playground page is, and the links that open a program on a
// world in it, as the playground's own Share makes them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace dodar {

/// The most characters of a link to the playground: as many as the
/// playground's own Share makes. A longer one gets no link.
constexpr size_t kLongestPlaygroundLink = 32000;

/// Where the playground page is, from the name dodar was invoked by: beside
/// an installed dodar, or in build-wasm/ of the source tree above a build
/// folder; only its name when dodar came from the search path or neither
/// is there.
std::string playgroundPage(Platform& platform);

/// The playground page installed with the dodar at `executable`:
/// share/dodar/zevarev-playground.html beside the folder that holds it
/// (bin/).
std::string installedPlaygroundPage(std::string_view executable);

/// The file: address of the absolute path `path` ("/" or "\\" between
/// folders), each byte but letters, digits, "-._~/:" as %XX.
std::string fileAddress(std::string_view path);

/// The playground's link to `page` that opens `program`, named `name`, with
/// the worlds of the simulator input `worlds`, as the playground's Share
/// makes it: "#name=...&program=...&worlds=...", the texts in base64url.
std::string playgroundLink(std::string_view page, std::string_view name, std::string_view program,
                           std::string_view worlds);

/// `bytes` in base64url (RFC 4648's "-" and "_" alphabet), without "=".
std::string base64Url(std::string_view bytes);

/// The length of `bytes` bytes in base64url without padding.
size_t base64UrlLength(size_t bytes);

}  // namespace dodar
