#pragma once
// Every web address the program opens or fetches, in one place. The hosts are
// placeholders under domains reserved for documentation, so that no real site is
// implied; a release points them at the maker's and the game site's real hosts.

#include <string>
#include <string_view>

namespace zelbo::sites {

inline constexpr char GameSiteHost[] = "games.example.org";
inline constexpr char MakerSiteHost[] = "zelbo.example.com";
inline constexpr char SupportMail[] = "support@zelbo.example.com";

inline std::string MakerSite() { return std::string("https://") + MakerSiteHost + "/"; }
inline std::string ContactPage() { return std::string("https://") + MakerSiteHost + "/contact-support.php"; }
inline std::string ForumPage() { return std::string("https://") + MakerSiteHost + "/forum/"; }
inline std::string HelpPage() { return std::string("https://") + MakerSiteHost + "/help/"; }
inline std::string FeatureRequestPage() { return std::string("https://") + MakerSiteHost + "/request-a-feature.php"; }
inline std::string TickerFile() { return std::string("https://") + MakerSiteHost + "/tickertext/ticker.txt"; }
// A room of the game on the game site; `tab` is one of the room names the menu offers.
inline std::string RoomPage(std::string_view tab) {
  return std::string("https://") + GameSiteHost + "/games/murkwell?tab=" + std::string(tab);
}

// Whether `address` may be handed to the desktop to open: an http or https address
// with a host, or a mailto one, in printable ASCII without spaces, quotes or angle
// brackets. Such an address can only ever name a page, never a program, a file or a
// command line.
[[nodiscard]] bool IsWebAddress(std::string_view address);

}  // namespace zelbo::sites
