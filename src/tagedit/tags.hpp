#pragma once
// A file's tags in one model whatever their format: each tag's items by
// generic key and its pictures by ID3v2 picture type. The scan, the DJ
// library's unlisted songs, tag reading and lyrics all read tags through it.
#include <optional>
#include <string>
#include <vector>

#include "tagedit/tag_file.hpp"

namespace velmo::tagedit {

enum class ItemKey {
  Title,
  Artist,
  Album,
  AlbumArtist,
  Genre,
  Year,
  RecordingDate,
  TrackNumber,  // the number alone: a "3/12" field gives "3"
  Bpm,          // the decimal BPM
  WholeBpm,     // the whole-number BPM (ID3v2 TBPM, MP4 "tmpo")
  InitialKey,
  Lyrics,  // USLT, LYRICS, ©lyr, APE Lyrics
};

enum class ValueForm { Text, Locator, Raw };

struct TagItem {
  ItemKey key;
  ValueForm form;
  std::string value;  // the text, the address, or the bytes
};

struct TagPicture {
  int type = 0;  // 3 is the front cover; 0 also where a format keeps no type
  std::string bytes;
};

struct Tag {
  TagKind kind;
  std::vector<TagItem> items;  // a field of several values gives one item per value
  std::vector<TagPicture> pictures;

  // The first item with `key`; later ones are never looked at.
  const TagItem* first(ItemKey key) const;
  // The first item's text when that item holds text.
  std::optional<std::string> first_text(ItemKey key) const;
};

enum class Pictures { Skip, Read };

// The tags that are on disk, in the type's fixed order: MPEG ID3v2, APE,
// ID3v1; FLAC Vorbis comment (with the picture blocks), ID3v2, ID3v1; WAV
// ID3v2, RIFF INFO; every other type its one tag.
std::vector<Tag> read_tag_list(const TagFile& file, Pictures pictures);

// The first tag of the type's primary kind, else the first tag; null when
// the list is empty.
const Tag* choose_tag(const std::vector<Tag>& tags, FileType type);

}  // namespace velmo::tagedit
