/*
 * Takes web addresses apart, decides which may be fetched, and keeps the state of one fetch while
 * a transport moves the bytes. The FetchProgress constructor parses and tests the first address;
 * OnHead then follows a redirect through ResolveLocation, which builds a full address and has
 * ParseFetchUrl judge it afresh, or lets the body in. OnBody gathers bytes under the cap and
 * OnBodyEnd compares their count with the announced length. Once ended_ is set, later reports
 * change nothing, so the first outcome stands.
 */
#include "news/NewsFetch.h"

#include <algorithm>
#include <array>
#include <utility>

namespace zelbo {

namespace {

// ASCII only and independent of the locale, so bytes outside A-Z pass through unchanged.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

std::string Lowered(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) c = Lower(c);
  return lowered;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  c = Lower(c);
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// Printable ASCII without the space: what a path or query may hold here.
bool IsUrlChar(char c) { return c > ' ' && c < 0x7f && c != '\\'; }

bool IsHostChar(char c) { return IsAlpha(c) || IsDigit(c) || c == '.' || c == '-' || c == '_'; }

// The eight groups of an IPv6 address written as hex groups with at most one "::";
// the embedded dotted form is not taken.
std::optional<std::array<std::uint16_t, 8>> ParseIpv6(std::string_view text) {
  std::array<std::uint16_t, 8> groups{};
  // Splits at the first "::". A second one leaves an empty group in the tail, which side refuses.
  const std::size_t gap = text.find("::");
  // Groups of one side of the gap, or of the whole address.
  const auto side = [](std::string_view part, std::array<std::uint16_t, 8>& out, std::size_t& count) {
    count = 0;
    // Nothing on one side is fine, as in "::1"; a wholly empty address still fails the test for
    // eight groups.
    if (part.empty()) return true;
    std::size_t at = 0;
    for (;;) {
      std::size_t end = part.find(':', at);
      if (end == std::string_view::npos) end = part.size();
      const std::string_view group = part.substr(at, end - at);
      // Four digits at most keep the value within 16 bits, and the count test comes before the
      // write, so out is never overrun. An empty group also catches a stray colon, as in "1:".
      if (group.empty() || group.size() > 4 || count == 8) return false;
      unsigned value = 0;
      for (char c : group) {
        const int digit = HexValue(c);
        if (digit < 0) return false;
        value = value * 16 + unsigned(digit);
      }
      out[count++] = std::uint16_t(value);
      if (end == part.size()) return true;
      at = end + 1;
    }
  };
  std::array<std::uint16_t, 8> head{};
  std::array<std::uint16_t, 8> tail{};
  std::size_t headCount = 0;
  std::size_t tailCount = 0;
  if (gap == std::string_view::npos) {
    if (!side(text, head, headCount) || headCount != 8) return std::nullopt;
    return head;
  }
  // At most seven written groups, so "::" stands for at least one group of zeros.
  if (!side(text.substr(0, gap), head, headCount) || !side(text.substr(gap + 2), tail, tailCount) ||
      headCount + tailCount > 7)
    return std::nullopt;
  for (std::size_t i = 0; i < headCount; ++i) groups[i] = head[i];
  // The tail is set against the right end: in "fe80::1" the single tail group lands in groups[7]
  // and the gap stays zero.
  for (std::size_t i = 0; i < tailCount; ++i) groups[8 - tailCount + i] = tail[i];
  return groups;
}

// RFC 3986's removal of "." and ".." segments from a path that starts with '/'.
std::string RemoveDotSegments(std::string_view path) {
  std::string out;
  while (!path.empty()) {
    if (path.starts_with("/./")) {
      // Leaves the second slash in place, so the remaining path still starts with '/'.
      path.remove_prefix(2);
    } else if (path == "/.") {
      path = "/";
    } else if (path.starts_with("/../") || path == "/..") {
      path = path.size() == 3 ? std::string_view("/") : path.substr(3);
      // Drops the last segment written; with none left, rfind's npos is clamped to the size and
      // nothing is erased, so ".." cannot climb above the root. "/a/b/../c" has "/a/b" here,
      // becomes "/a" and ends as "/a/c".
      out.erase(std::min(out.rfind('/'), out.size()));
    } else {
      // Searching from 1 skips the leading slash, so each pass takes at least one character and
      // the loop ends.
      const std::size_t next = path.find('/', 1);
      const std::size_t length = next == std::string_view::npos ? path.size() : next;
      out += path.substr(0, length);
      path.remove_prefix(length);
    }
  }
  return out.empty() ? "/" : out;
}

// A scheme and its colon lead the reference: letters first, then letters, digits, '+',
// '-' or '.'.
bool HasScheme(std::string_view reference) {
  std::size_t at = 0;
  while (at < reference.size() &&
         (IsAlpha(reference[at]) ||
          (at > 0 && (IsDigit(reference[at]) || reference[at] == '+' || reference[at] == '-' || reference[at] == '.'))))
    ++at;
  // A character such as '/' before the colon stops the scan, so "a/b:c" counts as a relative path.
  return at > 0 && at < reference.size() && reference[at] == ':';
}

std::optional<FetchUrl> WithoutDotSegments(std::optional<FetchUrl> url) {
  if (url) {
    // Only the path is cleaned; dots in the query are data: "/a/../b?x=/../y" becomes
    // "/b?x=/../y".
    const std::size_t query = std::min(url->target.find('?'), url->target.size());
    url->target = RemoveDotSegments(std::string_view(url->target).substr(0, query)) + url->target.substr(query);
  }
  return url;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

std::string FetchUrl::Origin() const {
  std::string text = secure ? "https://" : "http://";
  // Only an IPv6 host can hold a colon. It needs its brackets back because ResolveLocation feeds
  // this text to ParseFetchUrl again.
  text += host.find(':') == std::string::npos ? host : "[" + host + "]";
  if (port != (secure ? 443 : 80)) text += ":" + std::to_string(port);
  return text;
}

std::optional<FetchUrl> ParseFetchUrl(std::string_view text) {
  FetchUrl url;
  const std::size_t colon = text.find("://");
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string scheme = Lowered(text.substr(0, colon));
  if (scheme != "http" && scheme != "https") return std::nullopt;
  url.secure = scheme == "https";
  text.remove_prefix(colon + 3);

  const std::size_t authorityEnd = std::min(text.find_first_of("/?#"), text.size());
  std::string_view authority = text.substr(0, authorityEnd);
  std::string_view rest = text.substr(authorityEnd);

  std::string_view port;
  if (authority.starts_with('[')) {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view address = authority.substr(1, close - 1);
    if (!ParseIpv6(address)) return std::nullopt;
    // Keeps the spelling apart from case, so different spellings of one address remain different
    // hosts here; IsLoopbackHost compares the parsed groups instead.
    url.host = Lowered(address);
    authority.remove_prefix(close + 1);
    if (!authority.empty() && !authority.starts_with(':')) return std::nullopt;
    port = authority.empty() ? authority : authority.substr(1);
  } else {
    const std::size_t portColon = authority.find(':');
    const std::string_view host = authority.substr(0, portColon);
    if (host.empty()) return std::nullopt;
    // '@' is no host character, which is how a user name gets refused; with a password, the port's
    // digit test refuses it.
    for (char c : host)
      if (!IsHostChar(c)) return std::nullopt;
    url.host = Lowered(host);
    port = portColon == std::string_view::npos ? std::string_view() : authority.substr(portColon + 1);
  }
  url.port = url.secure ? 443 : 80;
  if (!port.empty()) {
    unsigned value = 0;
    for (char c : port) {
      // Testing the value before it grows keeps long digit runs from wrapping; a number that
      // passes the limit on its last digit, such as 65536, is caught after the loop.
      if (!IsDigit(c) || value > 65535) return std::nullopt;
      value = value * 10 + unsigned(c - '0');
    }
    if (value == 0 || value > 65535) return std::nullopt;
    url.port = std::uint16_t(value);
  }

  // The fragment goes before the character check, so its contents cannot cause a refusal.
  rest = rest.substr(0, std::min(rest.find('#'), rest.size()));
  for (char c : rest)
    if (!IsUrlChar(c)) return std::nullopt;
  url.target = rest.starts_with('/') ? std::string(rest) : "/" + std::string(rest);
  return url;
}

bool IsLoopbackHost(std::string_view host) {
  const std::string lowered = Lowered(host);
  if (lowered == "localhost" || lowered == "127.0.0.1") return true;
  const auto address = ParseIpv6(lowered);
  return address && *address == std::array<std::uint16_t, 8>{0, 0, 0, 0, 0, 0, 0, 1};
}

bool MayFetch(const FetchUrl& url) { return url.secure || IsLoopbackHost(url.host); }

bool MayFetch(std::string_view url) {
  const auto parsed = ParseFetchUrl(url);
  return parsed && MayFetch(*parsed);
}

std::optional<FetchUrl> ResolveLocation(const FetchUrl& base, std::string_view location) {
  location = Trimmed(location);
  location = location.substr(0, std::min(location.find('#'), location.size()));
  if (HasScheme(location)) return WithoutDotSegments(ParseFetchUrl(location));
  const std::string scheme = base.secure ? "https:" : "http:";
  // Must come before the test for a single '/', which "//host/x" would also pass.
  if (location.starts_with("//")) return WithoutDotSegments(ParseFetchUrl(scheme + std::string(location)));
  const std::string origin = base.Origin();
  const std::string_view path = std::string_view(base.target).substr(0, base.target.find('?'));
  if (location.empty()) return ParseFetchUrl(origin + base.target);
  if (location.starts_with('?')) return ParseFetchUrl(origin + std::string(path) + std::string(location));
  std::string reference(location);
  // Keeps the base path up to its last slash: "b.txt" against "/news/list.txt?x" gives
  // "/news/b.txt".
  if (!location.starts_with('/')) reference = std::string(path.substr(0, path.rfind('/') + 1)) + reference;
  return WithoutDotSegments(ParseFetchUrl(origin + reference));
}

// After a refusal url_ keeps its defaults with an empty host, so Ended() has to be asked before
// Url() is used.
FetchProgress::FetchProgress(const FetchRequest& request) : maxBytes_(request.maxBytes) {
  const auto url = ParseFetchUrl(request.url);
  if (url && MayFetch(*url))
    url_ = *url;
  else
    End(FetchError::NotAllowed);
}

FetchProgress::Step FetchProgress::OnHead(int status, std::string_view contentLength, std::string_view location) {
  if (ended_) return Step::Stop;
  result_.status = status;
  // A length belongs to one answer; one left from an earlier head must not be held against this
  // body.
  announced_.reset();
  if (status == 301 || status == 302 || status == 303 || status == 307 || status == 308) {
    if (Trimmed(location).empty()) {
      End(FetchError::Status);
      return Step::Stop;
    }
    const auto next = ResolveLocation(url_, location);
    // Never to a place the first address could not be, nor from https down to http.
    if (!next || !MayFetch(*next) || (url_.secure && !next->secure)) {
      End(FetchError::NotAllowed);
      return Step::Stop;
    }
    // Counted before following: the tenth redirect is taken, the eleventh ends the fetch.
    if (++redirects_ > MaxRedirects) {
      End(FetchError::TooManyRedirects);
      return Step::Stop;
    }
    url_ = *next;
    return Step::Follow;
  }
  if (status != 200) {
    End(FetchError::Status);
    return Step::Stop;
  }
  contentLength = Trimmed(contentLength);
  if (!contentLength.empty()) {
    // Grows no further once past any cap, so that no length overflows.
    constexpr std::uint64_t Past = std::uint64_t(1) << 48;
    std::uint64_t length = 0;
    for (char c : contentLength) {
      if (!IsDigit(c)) {
        End(FetchError::Network);
        return Step::Stop;
      }
      // Past * 10 + 9 still fits 64 bits, so the clamp holds however many digits arrive.
      length = std::min(Past, length * 10 + std::uint64_t(c - '0'));
    }
    if (length > maxBytes_) {
      End(FetchError::TooLarge);
      return Step::Stop;
    }
    announced_ = length;
  }
  result_.body.clear();
  return Step::ReadBody;
}

bool FetchProgress::OnBody(std::string_view bytes) {
  if (ended_) return false;
  // The body never exceeds the cap, so the subtraction cannot wrap, whereas adding the sizes
  // could. With a cap of 65536 and 65000 bytes held, 536 more fit and 600 end the fetch.
  if (bytes.size() > maxBytes_ - result_.body.size()) {
    End(FetchError::TooLarge);
    return false;
  }
  result_.body += bytes;
  return true;
}

void FetchProgress::OnBodyEnd() {
  if (ended_) return;
  // A connection closed early leaves a shorter body than announced: a cut-off file.
  if (announced_ && *announced_ != result_.body.size()) return End(FetchError::Network);
  ended_ = true;
}

void FetchProgress::Fail(FetchError error) {
  if (!ended_) End(error);
}

void FetchProgress::End(FetchError error) {
  ended_ = true;
  result_.error = error;
  // Partial bytes are dropped, but the status stays for the caller to see.
  result_.body.clear();
}

}  // namespace zelbo
