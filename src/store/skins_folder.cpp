#include "store/skins_folder.hpp"

#include <algorithm>
#include <system_error>

#include "ownlib/text.hpp"
#include "desktop/opener.hpp"
#include "util/data_dir.hpp"
#include "util/file_uri.hpp"
#include "util/utf8.hpp"

namespace velmo::store {

namespace {

bool is_skin_name(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  const auto ext = name.substr(dot + 1);
  if (!is_valid_utf8(ext) || ext.size() != 3) return false;
  std::string lower(ext);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower == "wsz" || lower == "zip";
}

}  // namespace

std::vector<std::string> list_skins(const std::filesystem::path& data_dir) {
  std::vector<std::filesystem::path> folders{data_dir / "Skins"};
  // The server edition's data folder lies beside ours. "." has the empty
  // parent, which makes the second folder relative too.
  if (data_dir.has_filename()) {
    auto server_skins = data_dir.parent_path() / kServerEditionIdentifier / "Skins";
    if (server_skins != folders.front()) folders.push_back(std::move(server_skins));
  }
  std::vector<std::pair<std::string, std::string>> found;  // lower-case key, path
  for (const auto& folder : folders) {
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
      if (!is_skin_name(it->path().filename().native())) continue;
      std::string path = to_valid_utf8(it->path().native());
      found.emplace_back(ownlib::lower_case(path), std::move(path));
    }
  }
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> out;
  out.reserve(found.size());
  for (auto& [key, path] : found) out.push_back(std::move(path));
  return out;
}

void open_skins_folder(const std::filesystem::path& data_dir, desktop::Opener* opener) {
  if (!opener) return;
  // Neither created nor tested first: the file manager reports a missing folder itself.
  std::error_code ec;
  auto folder = std::filesystem::absolute(data_dir / "Skins", ec);
  if (ec) return;
  (void)opener->open_uri(file_uri(folder.lexically_normal()));
}

}  // namespace velmo::store
