/*
 * Turns the tag library's view of seven kinds of tag into the generic Tag, a list of keyed items
 * plus a list of pictures. The from_ functions share one path: make a TagBuilder for the kind,
 * look up the format's own field names, mostly through a constant table, hand what is found to the
 * builder and move the finished Tag out. The builder holds the rules common to the formats, such
 * as cutting a track total and dropping unwanted pictures. Items and pictures are appended in
 * lookup order, which matters to callers that take the first match.
 */
#include "tagedit/tag_kinds.hpp"

#include <taglib/attachedpictureframe.h>
#include <taglib/id3v1genres.h>
#include <taglib/textidentificationframe.h>
#include <taglib/unsynchronizedlyricsframe.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "tagedit/taglib_text.hpp"
#include "util/text.hpp"

namespace velmo::tagedit {

namespace {

// Empty text gives false, so a caller may convert the result without checking for emptiness. The
// plain range test keeps the answer independent of the locale and of the sign of char.
bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Collects one tag's items and pictures.
class TagBuilder {
 public:
  TagBuilder(TagKind kind, Pictures pictures) : tag_{kind, {}, {}}, pictures_(pictures) {}

  // Lets a reader spare itself the picture lookup; picture() makes the same check, so skipping
  // this one costs time but changes no result.
  bool wants_pictures() const { return pictures_ == Pictures::Read; }

  // Text without a "/" stays whole, because find then gives npos and substr takes everything.
  // "/12" leaves an empty item, not none.
  void text(ItemKey key, std::string value) {
    // A combined number and total ("3/12") stands for its number.
    if (key == ItemKey::TrackNumber) value = value.substr(0, value.find('/'));
    tag_.items.push_back({key, ValueForm::Text, std::move(value)});
  }
  // One item per value, in list order. An empty list adds nothing, so a caller that wants the key
  // to show as present must add an item itself.
  void texts(ItemKey key, const TagLib::StringList& values) {
    for (const auto& value : values) text(key, utf8(value));
  }
  // Formats that keep empty fields for absent ones (ID3v1, RIFF INFO).
  void non_empty_text(ItemKey key, const TagLib::String& value) {
    if (!value.isEmpty()) text(key, utf8(value));
  }
  // For values that are not plain text. They bypass the track number cut, and the form tells
  // readers how to take the value.
  void other(ItemKey key, ValueForm form, std::string value) { tag_.items.push_back({key, form, std::move(value)}); }
  // The type is the ID3v2 picture number for every kind, with 3 the front cover, so that the
  // choice of a cover needs no knowledge of the format.
  void picture(int type, const TagLib::ByteVector& data) {
    if (wants_pictures()) tag_.pictures.push_back({type, bytes(data)});
  }

  // Callable only on an rvalue, hence the std::move(out).done() of the callers: the tag is moved
  // out and the builder must not be used afterwards.
  Tag done() && { return std::move(tag_); }

 private:
  Tag tag_;
  Pictures pictures_;
};

// A genre given as an ID3v1 number ("13", or "(13)" which the library turns
// into "13") stands for that genre's name.
std::string genre_name(std::string genre) {
  // The digit and length tests come before std::stoi so that it cannot throw: at most 999 reaches
  // it. "13" becomes "Pop"; a number past the genre list, such as "999", has an empty name and
  // stays as it is.
  if (all_digits(genre) && genre.size() <= 3) {
    const auto name = TagLib::ID3v1::genre(std::stoi(genre));
    if (!name.isEmpty()) return utf8(name);
  }
  return genre;
}

}  // namespace

// ID3v2 ------------------------------------------------------------------------

namespace {

struct FrameKey {
  const char* id;
  ItemKey key;
};

// TYER and TDRC have separate keys, so a reader can prefer the year to the recording date. TBPM is
// likewise kept apart from the decimal tempo read from TXXX.
constexpr std::array<FrameKey, 10> kId3v2Frames = {{
    {"TIT2", ItemKey::Title},
    {"TPE1", ItemKey::Artist},
    {"TALB", ItemKey::Album},
    {"TPE2", ItemKey::AlbumArtist},
    {"TCON", ItemKey::Genre},
    {"TYER", ItemKey::Year},
    {"TDRC", ItemKey::RecordingDate},
    {"TRCK", ItemKey::TrackNumber},
    {"TKEY", ItemKey::InitialKey},
    {"TBPM", ItemKey::WholeBpm},
}};

}  // namespace

Tag from_id3v2(const TagLib::ID3v2::Tag& tag, Pictures pictures) {
  TagBuilder out(TagKind::Id3v2, pictures);
  for (const FrameKey& f : kId3v2Frames) {
    // A frame may occur more than once; the repeats become further items of the same key, in the
    // tag's order.
    for (const auto* frame : tag.frameList(f.id)) {
      const auto* text = dynamic_cast<const TagLib::ID3v2::TextIdentificationFrame*>(frame);
      // A frame under a text id that the library did not read as text still leaves an item, raw
      // and empty, so the key counts as present.
      if (!text) {
        out.other(f.key, ValueForm::Raw, {});
        continue;
      }
      const auto values = text->fieldList();
      // A frame without values gives one empty text; the loop below then adds nothing.
      if (values.isEmpty()) out.text(f.key, {});
      for (const auto& value : values)
        out.text(f.key, f.key == ItemKey::Genre ? genre_name(utf8(value)) : utf8(value));
    }
  }
  // The decimal BPM is a user text frame; TBPM holds whole numbers.
  for (const auto* frame : tag.frameList("TXXX")) {
    const auto* user = dynamic_cast<const TagLib::ID3v2::UserTextIdentificationFrame*>(frame);
    // TXXX frames are told apart by their description alone, so "bpm" and "BPM" both match and
    // others are passed over.
    if (!user || !equals_ascii_nocase(utf8(user->description()), "BPM")) continue;
    // The field list starts with the description.
    const auto values = user->fieldList();
    // The list {"BPM", "128.50"} gives "128.50" from index 1. With the description alone there is
    // no value, and an empty item marks the frame.
    if (values.size() < 2) out.text(ItemKey::Bpm, {});
    for (size_t i = 1; i < values.size(); ++i) out.text(ItemKey::Bpm, utf8(values[i]));
  }
  for (const auto* frame : tag.frameList("USLT")) {
    // Just the lyrics text is kept, not the frame's language or description. A frame of another
    // class is skipped, without the raw item that the table's frames leave.
    if (const auto* lyrics = dynamic_cast<const TagLib::ID3v2::UnsynchronizedLyricsFrame*>(frame))
      out.text(ItemKey::Lyrics, utf8(lyrics->text()));
  }
  if (out.wants_pictures()) {
    for (const auto* frame : tag.frameList("APIC")) {
      if (const auto* apic = dynamic_cast<const TagLib::ID3v2::AttachedPictureFrame*>(frame))
        out.picture(apic->type(), apic->picture());
    }
  }
  return std::move(out).done();
}

// ID3v1 ------------------------------------------------------------------------

Tag from_id3v1(const TagLib::ID3v1::Tag& tag, Pictures pictures) {
  // This kind has no pictures, so the setting reaches the builder but has nothing to act on.
  TagBuilder out(TagKind::Id3v1, pictures);
  out.non_empty_text(ItemKey::Title, tag.title());
  out.non_empty_text(ItemKey::Artist, tag.artist());
  out.non_empty_text(ItemKey::Album, tag.album());
  out.non_empty_text(ItemKey::Genre, tag.genre());
  // The library gives 0 for an absent year or track, so 0 must not become an item "0".
  if (tag.year()) out.text(ItemKey::Year, std::to_string(tag.year()));
  if (tag.track()) out.text(ItemKey::TrackNumber, std::to_string(tag.track()));
  return std::move(out).done();
}

// APE ---------------------------------------------------------------------------

namespace {

// Item names as the library keeps them: upper case.
constexpr std::array<std::pair<const char*, ItemKey>, 10> kApeItems = {{
    {"TITLE", ItemKey::Title},
    {"ARTIST", ItemKey::Artist},
    {"ALBUM", ItemKey::Album},
    {"ALBUM ARTIST", ItemKey::AlbumArtist},
    {"GENRE", ItemKey::Genre},
    {"YEAR", ItemKey::Year},
    {"TRACK", ItemKey::TrackNumber},
    {"BPM", ItemKey::Bpm},
    {"INITIALKEY", ItemKey::InitialKey},
    {"LYRICS", ItemKey::Lyrics},
}};

// The APE names of the ID3v2 picture types, in type order.
constexpr std::array<const char*, 21> kApeCovers = {
    "COVER ART (OTHER)",     "COVER ART (PNG ICON)",          "COVER ART (ICON)",
    "COVER ART (FRONT)",     "COVER ART (BACK)",              "COVER ART (LEAFLET)",
    "COVER ART (MEDIA)",     "COVER ART (LEAD ARTIST)",       "COVER ART (ARTIST)",
    "COVER ART (CONDUCTOR)", "COVER ART (BAND)",              "COVER ART (COMPOSER)",
    "COVER ART (LYRICIST)",  "COVER ART (RECORDING LOCATION)", "COVER ART (DURING RECORDING)",
    "COVER ART (DURING PERFORMANCE)", "COVER ART (VIDEO CAPTURE)", "COVER ART (FISH)",
    "COVER ART (ILLUSTRATION)",       "COVER ART (BAND LOGOTYPE)", "COVER ART (PUBLISHER LOGOTYPE)",
};

}  // namespace

Tag from_ape(const TagLib::APE::Tag& tag, Pictures pictures) {
  TagBuilder out(TagKind::Ape, pictures);
  const auto& items = tag.itemListMap();
  // The map holds one entry per name, and repeated values sit inside that entry. Going by the
  // table fixes the order of the keys whatever the order in the file.
  for (const auto& [name, key] : kApeItems) {
    const auto it = items.find(name);
    if (it == items.end()) continue;
    const auto& item = it->second;
    switch (item.type()) {
      case TagLib::APE::Item::Text:
        if (item.values().isEmpty()) out.text(key, {});
        out.texts(key, item.values());
        break;
      case TagLib::APE::Item::Locator:
        // A locator points to data kept elsewhere, so its text is stored under its own form and
        // cannot pass for the value itself.
        out.other(key, ValueForm::Locator, utf8(item.values().toString()));
        break;
      default:
        out.other(key, ValueForm::Raw, bytes(item.binaryData()));
    }
  }
  if (out.wants_pictures()) {
    // The index in kApeCovers is the picture type, so its order must not change: entry 3 is the
    // front cover. Pictures come out by rising type, so without a front cover the lowest type is
    // first.
    for (size_t type = 0; type < kApeCovers.size(); ++type) {
      const auto it = items.find(kApeCovers[type]);
      if (it == items.end() || it->second.type() != TagLib::APE::Item::Binary) continue;
      // The picture follows its description and that text's closing NUL.
      const auto data = it->second.binaryData();
      // With "a.jpg", a NUL and then the image, end is 5 and the picture starts at byte 6. Without
      // a NUL the start of the image is unknown and the item is skipped.
      const int end = data.find('\0');
      if (end >= 0) out.picture(static_cast<int>(type), data.mid(end + 1));
    }
  }
  return std::move(out).done();
}

// Vorbis comments ---------------------------------------------------------------

namespace {

// The library stores field names in upper case, so these exact lookups find a field however the
// file spells it.
constexpr std::array<std::pair<const char*, ItemKey>, 11> kVorbisFields = {{
    {"TITLE", ItemKey::Title},
    {"ARTIST", ItemKey::Artist},
    {"ALBUM", ItemKey::Album},
    {"ALBUMARTIST", ItemKey::AlbumArtist},
    {"GENRE", ItemKey::Genre},
    {"YEAR", ItemKey::Year},
    {"DATE", ItemKey::RecordingDate},
    {"TRACKNUMBER", ItemKey::TrackNumber},
    {"BPM", ItemKey::Bpm},
    {"INITIALKEY", ItemKey::InitialKey},
    {"LYRICS", ItemKey::Lyrics},
}};

void add_pictures(TagBuilder& out, const TagLib::List<TagLib::FLAC::Picture*>& pictures) {
  for (const auto* picture : pictures) out.picture(picture->type(), picture->data());
}

}  // namespace

Tag from_vorbis(TagLib::Ogg::XiphComment* comment, const TagLib::List<TagLib::FLAC::Picture*>& blocks,
                Pictures pictures) {
  TagBuilder out(TagKind::VorbisComment, pictures);
  // The comment may be null while picture blocks exist; the result then holds pictures and no
  // items.
  if (comment) {
    const auto& fields = comment->fieldListMap();
    for (const auto& [name, key] : kVorbisFields) {
      const auto it = fields.find(name);
      if (it != fields.end()) out.texts(key, it->second);
    }
  }
  if (out.wants_pictures()) {
    // Blocks go before the comment's own pictures, so when both hold a front cover the one from
    // the blocks is found first.
    add_pictures(out, blocks);
    if (comment) add_pictures(out, comment->pictureList());
  }
  return std::move(out).done();
}

// RIFF INFO ---------------------------------------------------------------------

Tag from_info(const TagLib::RIFF::Info::Tag& tag, Pictures pictures) {
  TagBuilder out(TagKind::RiffInfo, pictures);
  out.non_empty_text(ItemKey::Title, tag.fieldText("INAM"));
  out.non_empty_text(ItemKey::Artist, tag.fieldText("IART"));
  out.non_empty_text(ItemKey::Album, tag.fieldText("IPRD"));
  out.non_empty_text(ItemKey::Genre, tag.fieldText("IGNR"));
  out.non_empty_text(ItemKey::RecordingDate, tag.fieldText("ICRD"));
  // Writers keep the track number in either field.
  out.non_empty_text(ItemKey::TrackNumber, tag.fieldText("IPRT"));
  // When both fields are filled, both become items, with IPRT ahead of ITRK.
  out.non_empty_text(ItemKey::TrackNumber, tag.fieldText("ITRK"));
  return std::move(out).done();
}

// MP4 item list -----------------------------------------------------------------

namespace {

// Atom names are Latin-1: "\251" is the copyright sign.
constexpr std::array<std::pair<const char*, ItemKey>, 7> kMp4TextAtoms = {{
    {"\251nam", ItemKey::Title},
    {"\251ART", ItemKey::Artist},
    {"\251alb", ItemKey::Album},
    {"aART", ItemKey::AlbumArtist},
    {"\251gen", ItemKey::Genre},
    {"\251day", ItemKey::RecordingDate},
    {"\251lyr", ItemKey::Lyrics},
}};

// Items that hold no text (numbers, pictures, binary data) give no strings.
void mp4_texts(TagBuilder& out, ItemKey key, const TagLib::MP4::Item& item) {
  const auto values = item.toStringList();
  // The raw item keeps the key present; texts() then has an empty list and adds nothing.
  if (values.isEmpty()) out.other(key, ValueForm::Raw, {});
  out.texts(key, values);
}

}  // namespace

Tag from_mp4(const TagLib::MP4::Tag& tag, Pictures pictures) {
  TagBuilder out(TagKind::Mp4, pictures);
  const auto& items = tag.itemMap();
  for (const auto& [atom, key] : kMp4TextAtoms) {
    const auto it = items.find(atom);
    if (it != items.end()) mp4_texts(out, key, it->second);
  }
  // "gnre" holds an ID3v1 genre number plus one: a name given as text comes first.
  if (const auto it = items.find("gnre"); it != items.end() && it->second.toInt() > 0) {
    // A stored 14 is genre 13, "Pop". The text atoms were read above, so a name from "\251gen"
    // already stands before this one; a number past the list has no name and adds no item.
    const auto name = TagLib::ID3v1::genre(it->second.toInt() - 1);
    if (!name.isEmpty()) out.text(ItemKey::Genre, utf8(name));
  }
  // "trkn" is a number and a total; a number of 0 means only the total is known.
  if (const auto it = items.find("trkn"); it != items.end() && it->second.toIntPair().first > 0)
    out.text(ItemKey::TrackNumber, std::to_string(it->second.toIntPair().first));
  // "tmpo" is the whole-number tempo; 0 is how writers leave it unset.
  if (const auto it = items.find("tmpo"); it != items.end() && it->second.toInt() > 0)
    out.text(ItemKey::WholeBpm, std::to_string(it->second.toInt()));
  // The decimal tempo and the key are free-form items
  // ("----:com.apple.iTunes:BPM"), whose names writers spell in either case.
  for (const auto& [atom, item] : items) {
    // The map's lookup is case-sensitive, so the whole map is walked. Two spellings of one name in
    // the same file both give items.
    const std::string name = utf8(atom);
    if (equals_ascii_nocase(name, "----:com.apple.iTunes:BPM")) mp4_texts(out, ItemKey::Bpm, item);
    if (equals_ascii_nocase(name, "----:com.apple.iTunes:initialkey")) mp4_texts(out, ItemKey::InitialKey, item);
  }
  // Type 0 means "other" and never matches the front cover's 3, so a reader looking for a front
  // cover falls back to the first picture here.
  if (out.wants_pictures()) {
    // A "covr" picture has no type of its own.
    if (const auto it = items.find("covr"); it != items.end())
      for (const auto& cover : it->second.toCoverArtList()) out.picture(0, cover.data());
  }
  return std::move(out).done();
}

// ASF ---------------------------------------------------------------------------

namespace {

constexpr std::array<std::pair<const char*, ItemKey>, 7> kAsfAttributes = {{
    {"WM/AlbumTitle", ItemKey::Album},
    {"WM/AlbumArtist", ItemKey::AlbumArtist},
    {"WM/Genre", ItemKey::Genre},
    {"WM/Year", ItemKey::Year},
    {"WM/TrackNumber", ItemKey::TrackNumber},
    {"WM/BeatsPerMinute", ItemKey::Bpm},
    {"WM/InitialKey", ItemKey::InitialKey},
}};

// Files store the same attribute with different types: a track number may be the text "3/12" or
// the integer 3, and both end as "3" because they pass through text().
void asf_value(TagBuilder& out, ItemKey key, const TagLib::ASF::Attribute& value) {
  using A = TagLib::ASF::Attribute;
  switch (value.type()) {
    case A::UnicodeType:
      out.text(key, utf8(value.toString()));
      break;
    // Numbers, as the track number often is, read as their decimal text.
    case A::DWordType:
      out.text(key, std::to_string(value.toUInt()));
      break;
    case A::QWordType:
      out.text(key, std::to_string(value.toULongLong()));
      break;
    case A::WordType:
      out.text(key, std::to_string(value.toUShort()));
      break;
    // Types without a decimal or text reading keep their bytes as a raw item, so the attribute
    // still shows as present.
    default:
      out.other(key, ValueForm::Raw, bytes(value.toByteVector()));
  }
}

}  // namespace

Tag from_asf(const TagLib::ASF::Tag& tag, Pictures pictures) {
  TagBuilder out(TagKind::Asf, pictures);
  // Title and author live in the content description, without a type.
  out.non_empty_text(ItemKey::Title, tag.title());
  out.non_empty_text(ItemKey::Artist, tag.artist());
  const auto& attributes = tag.attributeListMap();
  for (const auto& [name, key] : kAsfAttributes) {
    const auto it = attributes.find(name);
    if (it == attributes.end()) continue;
    // An attribute name can hold several values; they become separate items in stored order.
    for (const auto& value : it->second) asf_value(out, key, value);
  }
  if (out.wants_pictures()) {
    if (const auto it = attributes.find("WM/Picture"); it != attributes.end()) {
      for (const auto& value : it->second) {
        const auto picture = value.toPicture();
        // A value that does not parse as a picture is skipped, and the ones after it are still
        // read.
        if (picture.isValid()) out.picture(picture.type(), picture.picture());
      }
    }
  }
  return std::move(out).done();
}

}  // namespace velmo::tagedit
