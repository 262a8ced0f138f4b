#pragma once
// The fixed addresses of desktop control: the site table that open_website looks names up in,
// the web-search address, the pages of the web launch rows and the folder search_file names.

#include <array>
#include <string_view>

namespace vh::desktop::sites {

struct Site {
    std::string_view key;      // looked for anywhere in the lower-cased target
    std::string_view address;  // the bare https address the key opens
};

inline constexpr std::string_view kInstagram = "https://www.instagram.com";
inline constexpr std::string_view kYouTube = "https://www.youtube.com";
inline constexpr std::string_view kGoogle = "https://www.google.com";
inline constexpr std::string_view kGmail = "https://mail.google.com";
inline constexpr std::string_view kX = "https://x.com";
inline constexpr std::string_view kChatGpt = "https://chatgpt.com";
inline constexpr std::string_view kGitHub = "https://github.com";
// The address the screen context gives a browser window whose title names no known site.
inline constexpr std::string_view kScreenPlaceholderPage = "https://localhost/";

// In order: the first row whose key occurs in the target decides. Row 7's key is the X
// service's own host, so it also matches inside other names ending in "x.com".
inline constexpr std::array<Site, 21> kSites{{
    {"instagram", kInstagram},
    {"facebook", "https://www.facebook.com"},
    {"youtube", kYouTube},
    {"google", kGoogle},
    {"gmail", kGmail},
    {"twitter", "https://twitter.com"},
    {"x.com", kX},
    {"reddit", "https://www.reddit.com"},
    {"github", kGitHub},
    {"linkedin", "https://www.linkedin.com"},
    {"whatsapp", "https://web.whatsapp.com"},
    {"netflix", "https://www.netflix.com"},
    {"chatgpt", kChatGpt},
    {"openai", kChatGpt},
    {"amazon", "https://www.amazon.in"},
    {"flipkart", "https://www.flipkart.com"},
    {"spotify", "https://open.spotify.com"},
    {"maps", "https://maps.google.com"},
    {"translate", "https://translate.google.com"},
    {"drive", "https://drive.google.com"},
    {"docs", "https://docs.google.com"},
}};

// The web-search address; the encoded query follows directly.
inline constexpr std::string_view kWebSearch = "https://www.google.com/search?q=";

// What open_new_tab opens: the Google row.
inline constexpr std::string_view kNewTab = kGoogle;

// The pages of the launch rows for ChatGPT, YouTube and Gmail.
inline constexpr std::string_view kLaunchChatGpt = kChatGpt;
inline constexpr std::string_view kLaunchYouTube = kYouTube;
inline constexpr std::string_view kLaunchGmail = kGmail;

// The folder that search_file's reply names; nothing is searched there.
inline constexpr std::string_view kSearchFileFolder = "~/projects/vorn_halvex_os";

}  // namespace vh::desktop::sites
