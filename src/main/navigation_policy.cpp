/*
 * Decides by plain string comparison whether a view may move to an address, and shortens addresses
 * for the log.
 */
#include "main/navigation_policy.hpp"

#include <fmt/format.h>

namespace velmo::main {

namespace {

std::string_view without_fragment(std::string_view address) { return address.substr(0, address.find('#')); }

constexpr size_t kLoggedHead = 80;

}  // namespace

bool may_navigate(std::string_view own, std::string_view shown, std::string_view target, bool reload) {
  // `own` is compared as given, so it must carry no fragment itself.
  if (without_fragment(target) != own) return false;
  if (shown.empty() || reload) return true;
  // Without a "#" the target would load the shown page again, which only `reload` may ask for.
  return target.find('#') != std::string_view::npos && without_fragment(shown) == without_fragment(target);
}

std::string address_for_log(std::string_view address) {
  const std::string_view plain = address.substr(0, address.find_first_of("?#"));
  // Past this test plain[80] exists, so the loop below may read it; a two-byte character at bytes
  // 79 and 80 moves the cut to 79.
  if (plain.size() <= kLoggedHead) return std::string(plain);
  // The head is cut between characters, so the log stays UTF-8.
  size_t cut = kLoggedHead;
  while (cut > 0 && (static_cast<unsigned char>(plain[cut]) & 0xC0) == 0x80) --cut;
  return fmt::format("{}... ({} bytes)", plain.substr(0, cut), plain.size());
}

}  // namespace velmo::main
