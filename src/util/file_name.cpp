/*
 * Cuts names out of paths as views into the caller's text, so a result must not outlive that text.
 * Each query first takes the last component and then looks for the extension's dot in it, so a dot
 * in a folder's name never counts.
 */
#include "util/file_name.hpp"

namespace velmo {

namespace {

std::string_view last_component(std::string_view path, Separators separators) {
  const size_t cut = separators == Separators::Slash ? path.rfind('/') : path.find_last_of("/\\");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

// Where the extension's dot is in `name`, or npos when it has none.
size_t extension_dot(std::string_view name) {
  const size_t dot = name.rfind('.');
  return dot == 0 || name == ".." ? std::string_view::npos : dot;
}

}  // namespace

std::string_view extension_of(std::string_view path, Separators separators) {
  const std::string_view name = last_component(path, separators);
  const size_t dot = extension_dot(name);
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

bool has_extension(std::string_view path, Separators separators) {
  return extension_dot(last_component(path, separators)) != std::string_view::npos;
}

std::string_view stem_of(std::string_view path, Separators separators) {
  const std::string_view name = last_component(path, separators);
  // With no extension the npos length keeps the whole name.
  return name.substr(0, extension_dot(name));
}

std::string_view without_extension(std::string_view path) {
  const std::string_view name = last_component(path, Separators::Slash);
  const size_t dot = extension_dot(name);
  // For "/a/b.mp3" the name has 5 bytes and its dot is at 1: 8 - 5 + 1 = 4 bytes keep "/a/b".
  return dot == std::string_view::npos ? path : path.substr(0, path.size() - name.size() + dot);
}

}  // namespace velmo
