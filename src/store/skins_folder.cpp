#include "store/skins_folder.hpp"

#include <system_error>

#include "desktop/opener.hpp"
#include "util/data_dir.hpp"
#include "util/file_name.hpp"
#include "util/file_uri.hpp"
#include "util/text.hpp"
#include "util/utf8.hpp"

namespace velmo::store {

namespace {

bool is_skin_name(std::string_view name) {
  const std::string_view extension = extension_of(name);
  return equals_ascii_nocase(extension, "wsz") || equals_ascii_nocase(extension, "zip");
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
  std::vector<std::string> found;
  for (const auto& folder : folders) {
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
      if (!is_skin_name(it->path().filename().native())) continue;
      found.push_back(to_valid_utf8(it->path().native()));
    }
  }
  sort_ignoring_case(found);
  return found;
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
