#include "tagedit/write_tags.hpp"

#include <fmt/format.h>

#include <optional>

#include "tagedit/change_rules.hpp"
#include "tagedit/cover.hpp"
#include "tagedit/song_rewrite.hpp"
#include "tagedit/tag_editors.hpp"
#include "util/utf8.hpp"

namespace velmo::tagedit {

namespace {

// The last component of the path; the whole path when there is none (the
// root, a path ending in "..").
std::string name_for_line(std::string_view path) {
  std::string_view rest = path;
  while (rest.size() > 1 && rest.ends_with('/')) rest.remove_suffix(1);
  const auto slash = rest.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? rest : rest.substr(slash + 1);
  return to_valid_utf8(name.empty() || name == ".." || name == "." ? path : name);
}

// Read first, and closed again: a file that is no song of a known type is
// refused before anything is copied.
Result<FileType> readable_type(const std::string& path) {
  const auto read = open_tag_file(path);
  if (!read) return std::unexpected(read.error());
  return read->type();
}

// The text items a change can touch, as the tag holds them.
std::vector<std::optional<std::string>> changeable_texts(const TagEditor& tag) {
  constexpr ItemKey kKeys[] = {ItemKey::Title, ItemKey::Artist, ItemKey::Album,         ItemKey::AlbumArtist,
                               ItemKey::Genre, ItemKey::Year,   ItemKey::RecordingDate, ItemKey::TrackNumber};
  std::vector<std::optional<std::string>> texts;
  for (const ItemKey key : kKeys) texts.push_back(tag.first_text(key));
  return texts;
}

Status write_one(const std::string& path, const TagChange& change, const std::optional<Cover>& cover) {
  const auto type = readable_type(path);
  if (!type) return std::unexpected(type.error());
  std::vector<std::optional<std::string>> changed;
  const auto edit = [&](const TagFile& file) -> Status {
    const auto editor = primary_tag_editor(file);
    if (!editor) return fail("this file type can not hold tags");
    apply_change(*editor, change, cover);
    changed = changeable_texts(*editor);
    if (!save_primary_tag(file)) return fail("the tags could not be saved");
    return {};
  };
  const auto reads_back = [&](const TagFile& saved) -> Status {
    const auto editor = primary_tag_editor(saved);
    if (!editor || changeable_texts(*editor) != changed) return fail("the saved file did not keep the new tags");
    return {};
  };
  return rewrite_song(path, *type, edit, reads_back);
}

}  // namespace

WriteOutcome write_tags(const std::vector<std::string>& paths, const TagChange& change) {
  WriteOutcome out;
  auto cover = prepare_cover(change.art);
  if (!cover) {
    out.errors.push_back(cover.error());
    return out;
  }
  for (const std::string& path : paths) {
    if (auto written = write_one(path, change, *cover); written) out.written.push_back(path);
    else out.errors.push_back(fmt::format("{}: {}", name_for_line(path), written.error()));
  }
  return out;
}

}  // namespace velmo::tagedit
