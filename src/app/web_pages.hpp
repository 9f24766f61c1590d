#pragma once
// The web pages the app shell opens, as settings (keys of the settings store) with their
// defaults. The defaults are placeholders of the reserved example domain until the maker's
// real pages are known; a deployment sets the keys.

#include <string>
#include <string_view>

namespace plat {
class Runtime;
}

namespace web_pages {

struct Page {
    std::string_view key;
    std::string_view defaultAddress;
};

inline constexpr Page kPrivacyPolicy{"url.privacyPolicy", "https://example.com/brakmoor/privacy"};
inline constexpr Page kStorePage{"url.storePage", "https://example.com/brakmoor/store"};
inline constexpr Page kDeveloperPage{"url.developerPage", "https://example.com/brakmoor/developer"};

// The page's address: the setting when present, else the default.
[[nodiscard]] std::string address(const plat::Runtime& rt, const Page& page);
// Opens the page through the device service (refused and logged when not a web address).
void open(plat::Runtime& rt, const Page& page);

}  // namespace web_pages
