#pragma once
// Private to tagedit: changing one tag of a file opened for writing, by
// generic item whatever its kind, so that the rules of a tag edit are written
// once. The items are those tag reading reads for the same kind.
#include <memory>
#include <optional>
#include <string>

#include "tagedit/cover.hpp"
#include "tagedit/tags.hpp"

namespace velmo::tagedit {

class TagEditor {
 public:
  virtual ~TagEditor() = default;
  // Every item of `key` gives way to one holding `value`; a key the kind has
  // no place for is ignored. The track number's text is the whole field, a
  // total after "/" included.
  virtual void set(ItemKey key, const std::string& value) = 0;
  virtual void remove(ItemKey key) = 0;
  // The first item of `key`, when it holds text.
  virtual std::optional<std::string> first_text(ItemKey key) const = 0;
  // Whether the kind keeps a year item apart from its recording date.
  virtual bool has_year_item() const = 0;
  virtual void remove_pictures(int type) = 0;
  // After the tag's other pictures.
  virtual void add_front_cover(const Cover& cover) = 0;
};

// The editor of the file's tag of its type's primary kind (the ASF tag for
// WMA), made when the file has none; null when the type cannot hold one.
std::unique_ptr<TagEditor> primary_tag_editor(const TagFile& file);

// Saves the primary tag alone: every other tag stays on disk as it is.
bool save_primary_tag(const TagFile& file);

}  // namespace velmo::tagedit
