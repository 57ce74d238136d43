#include "util/file_name.hpp"

namespace velmo {

namespace {

std::string_view last_component(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Where the extension's dot is in `name`, or npos when it has none.
size_t extension_dot(std::string_view name) {
  const size_t dot = name.rfind('.');
  return dot == 0 ? std::string_view::npos : dot;
}

}  // namespace

std::string_view extension_of(std::string_view path) {
  const std::string_view name = last_component(path);
  const size_t dot = extension_dot(name);
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

std::string_view stem_of(std::string_view path) {
  const std::string_view name = last_component(path);
  return name.substr(0, extension_dot(name));
}

}  // namespace velmo
