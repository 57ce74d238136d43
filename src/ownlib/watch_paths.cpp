#include "ownlib/watch_paths.hpp"

#include <algorithm>

#include "util/text.hpp"

namespace velmo::ownlib {

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

// The characters of a path's compared form, one at a time: every separator
// run read as one "/", a trailing run dropped, a leading one kept.
class ComparedForm {
 public:
  explicit ComparedForm(std::string_view path) : path_(path) {}

  static constexpr int kEnd = -1;

  int next() {
    while (at_ < path_.size()) {
      const char c = path_[at_];
      if (is_separator(c)) {
        ++at_;
        if (at_start_) {
          at_start_ = false;
          after_separator_ = true;
          return '/';
        }
        if (!after_separator_) separator_due_ = true;
        continue;
      }
      // The separator goes out first; the character waits for the next call.
      if (separator_due_) {
        separator_due_ = false;
        after_separator_ = true;
        return '/';
      }
      ++at_;
      at_start_ = false;
      after_separator_ = false;
      return static_cast<unsigned char>(c);
    }
    return kEnd;
  }

 private:
  std::string_view path_;
  std::size_t at_ = 0;
  bool at_start_ = true;
  bool after_separator_ = false;
  bool separator_due_ = false;
};

std::string compared_form(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  ComparedForm form(path);
  for (int c = form.next(); c != ComparedForm::kEnd; c = form.next()) out += static_cast<char>(c);
  return out;
}

}  // namespace

bool same_path(std::string_view a, std::string_view b) {
  if (a == b) return true;
  ComparedForm fa(a), fb(b);
  for (;;) {
    const int ca = fa.next();
    if (ca != fb.next()) return false;
    if (ca == ComparedForm::kEnd) return true;
  }
}

bool is_inside(std::string_view inner, std::string_view outer) {
  const std::string in = compared_form(inner);
  const std::string out = compared_form(outer);
  if (in.size() <= out.size() || !in.starts_with(out)) return false;
  // "/" is the one compared form that ends in a separator.
  return out.ends_with('/') || in[out.size()] == '/';
}

std::size_t PathHash::operator()(std::string_view path) const {
  // FNV-1a over the compared form, so paths that are the same hash alike.
  std::size_t hash = 14695981039346656037ull;
  ComparedForm form(path);
  for (int c = form.next(); c != ComparedForm::kEnd; c = form.next()) {
    hash ^= static_cast<std::size_t>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

std::vector<std::string> effective_roots(const std::vector<std::string>& candidates) {
  std::vector<std::string> taken;
  for (const auto& candidate : candidates) {
    const std::string_view trimmed = trim_white_space(candidate);
    if (trimmed.empty()) continue;
    if (std::ranges::any_of(taken, [&](const std::string& t) { return same_path(t, trimmed); })) continue;
    taken.emplace_back(trimmed);
  }
  std::vector<std::string> roots;
  for (const auto& path : taken)
    if (std::ranges::none_of(taken, [&](const std::string& other) { return is_inside(path, other); }))
      roots.push_back(path);
  return roots;
}

bool same_root_list(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  return std::ranges::equal(a, b, [](const std::string& x, const std::string& y) { return same_path(x, y); });
}

}  // namespace velmo::ownlib
