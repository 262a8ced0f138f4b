#pragma once
// The text of a web page for the summary: fetched through the platform's HTTP client, or, with
// VH_POWERSHELL=1, through PowerShell's Invoke-RestMethod.

#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.hpp"

namespace vh::environment_awareness::browser_context_engine {

// The page's text (page_text_from_html of its body, trimmed), or none when it cannot be had:
// no HTTP client, a transport error, a status other than 2xx, or no text at all. A GET with the
// page user agent, at most 5 redirects, 10 s to connect and 20 s in all; at most 2 MiB of the
// body are read. The body is decoded by the Content-Type charset when ICU knows it, else as
// UTF-8 with replacement.
std::optional<std::string> fetch_page_text(const platform::Platform& platform,
                                           std::string_view url);

}  // namespace vh::environment_awareness::browser_context_engine
