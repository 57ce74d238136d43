#include "main/navigation_policy.hpp"

namespace velmo::main {

namespace {

std::string_view without_fragment(std::string_view address) { return address.substr(0, address.find('#')); }

}  // namespace

bool may_navigate(std::string_view own, std::string_view shown, std::string_view target, bool reload) {
  if (without_fragment(target) != own) return false;
  if (shown.empty() || reload) return true;
  return target.find('#') != std::string_view::npos && without_fragment(shown) == without_fragment(target);
}

}  // namespace velmo::main
