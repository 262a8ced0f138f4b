#pragma once
// The media type a page file is served with, from its extension (letters compared without
// case). Shared by the page embedder at build time and the shell at run time.

#include <string_view>

namespace vh::shell {

// "text/html; charset=utf-8" for .html, ... "application/octet-stream" for anything unknown.
std::string_view mime_type_for(std::string_view path);

}  // namespace vh::shell
