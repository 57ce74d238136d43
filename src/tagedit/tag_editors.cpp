/*
 * Translates one set of tag items into the names and structures of ID3v2 frames, Vorbis comments,
 * MP4 atoms and ASF attributes. primary_tag_editor chooses the editor by file type; the editor
 * only borrows the tag inside the open file, so the file must outlive it. Edits change the tag in
 * memory, and save_primary_tag must follow on the same file to write them. An item that a format
 * has no place for is skipped on writing and reads as absent.
 */
#include "tagedit/tag_editors.hpp"

#include <taglib/aifffile.h>
#include <taglib/asffile.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/flacfile.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <charconv>

#include "tagedit/taglib_text.hpp"

namespace velmo::tagedit {

namespace {

using TagLib::String;

// ID3v2 ---------------------------------------------------------------------------

const char* id3v2_frame(ItemKey key) {
  // Year and recording date are separate frames, so setting or removing one leaves the other. Null
  // means the item has no frame here, and each caller tests for it.
  switch (key) {
    case ItemKey::Title: return "TIT2";
    case ItemKey::Artist: return "TPE1";
    case ItemKey::Album: return "TALB";
    case ItemKey::AlbumArtist: return "TPE2";
    case ItemKey::Genre: return "TCON";
    case ItemKey::Year: return "TYER";
    case ItemKey::RecordingDate: return "TDRC";
    case ItemKey::TrackNumber: return "TRCK";
    default: return nullptr;
  }
}

class Id3v2Editor final : public TagEditor {
 public:
  explicit Id3v2Editor(TagLib::ID3v2::Tag& tag) : tag_(tag) {}

  // addFrame appends, so the old frames go first: a song with two TPE1 frames ends up with one.
  void set(ItemKey key, const std::string& value) override {
    const char* id = id3v2_frame(key);
    if (!id) return;
    tag_.removeFrames(id);
    // UTF-8 text frames belong to ID3v2.4, the version save_primary_tag writes.
    auto frame = std::make_unique<TagLib::ID3v2::TextIdentificationFrame>(id, String::UTF8);
    frame->setText(text(value));
    // The tag takes ownership of the frame, hence release().
    tag_.addFrame(frame.release());
  }
  void remove(ItemKey key) override {
    if (const char* id = id3v2_frame(key)) tag_.removeFrames(id);
  }
  // Tells a missing frame (nullopt) from one that holds no text (an empty string). Of several
  // values only the first is returned: "A" and "B" in one TPE1 frame read as "A".
  std::optional<std::string> first_text(ItemKey key) const override {
    const char* id = id3v2_frame(key);
    if (!id || tag_.frameList(id).isEmpty()) return std::nullopt;
    const auto* frame = dynamic_cast<const TagLib::ID3v2::TextIdentificationFrame*>(tag_.frameList(id).front());
    if (!frame) return std::nullopt;
    const auto fields = frame->fieldList();
    return fields.isEmpty() ? std::string() : utf8(fields.front());
  }
  bool has_year_item() const override { return false; }
  void remove_pictures(int type) override {
    // A copy: removing a frame changes the tag's own list.
    const TagLib::ID3v2::FrameList frames = tag_.frameList("APIC");
    for (auto* frame : frames) {
      const auto* apic = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(frame);
      // The second argument deletes the frame as well as unlinking it. The loop's copied list
      // still holds that pointer, but does not come back to it.
      if (apic && int(apic->type()) == type) tag_.removeFrame(frame, true);
    }
  }
  // Adds to the pictures already there; to replace a front cover, remove_pictures has to be called
  // with its type, 3, beforehand.
  void add_front_cover(const Cover& cover) override {
    auto frame = std::make_unique<TagLib::ID3v2::AttachedPictureFrame>();
    frame->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
    frame->setMimeType("image/jpeg");
    frame->setPicture(byte_vector(cover.jpeg));
    tag_.addFrame(frame.release());
  }

 private:
  TagLib::ID3v2::Tag& tag_;
};

// Vorbis comments -------------------------------------------------------------------

const char* vorbis_field(ItemKey key) {
  switch (key) {
    case ItemKey::Title: return "TITLE";
    case ItemKey::Artist: return "ARTIST";
    case ItemKey::Album: return "ALBUM";
    case ItemKey::AlbumArtist: return "ALBUMARTIST";
    case ItemKey::Genre: return "GENRE";
    case ItemKey::Year: return "YEAR";
    case ItemKey::RecordingDate: return "DATE";
    case ItemKey::TrackNumber: return "TRACKNUMBER";
    default: return nullptr;
  }
}

// Builds the picture block that FLAC files and Ogg comments both use. The caller owns it until it
// is released into one of them.
std::unique_ptr<TagLib::FLAC::Picture> flac_picture(const Cover& cover) {
  auto picture = std::make_unique<TagLib::FLAC::Picture>();
  picture->setType(TagLib::FLAC::Picture::FrontCover);
  picture->setMimeType("image/jpeg");
  picture->setWidth(cover.width);
  picture->setHeight(cover.height);
  // Three channels of 8 bits each, as in a colour JPEG.
  picture->setColorDepth(24);
  picture->setData(byte_vector(cover.jpeg));
  return picture;
}

// A FLAC file keeps its pictures in blocks of its own (`flac`, else null);
// Ogg streams keep them in the comment.
class VorbisEditor final : public TagEditor {
 public:
  VorbisEditor(TagLib::Ogg::XiphComment& comment, TagLib::FLAC::File* flac) : comment_(comment), flac_(flac) {}

  void set(ItemKey key, const std::string& value) override {
    // The last argument makes this value replace every value the field had; false would add it
    // beside them.
    if (const char* name = vorbis_field(key)) comment_.addField(name, text(value), true);
  }
  void remove(ItemKey key) override {
    if (const char* name = vorbis_field(key)) comment_.removeFields(name);
  }
  std::optional<std::string> first_text(ItemKey key) const override {
    const char* name = vorbis_field(key);
    if (!name) return std::nullopt;
    // TagLib keys this map by upper-case names, so a field written as "artist" in the file is
    // found as ARTIST, and the table above must stay in upper case.
    const auto& fields = comment_.fieldListMap();
    const auto it = fields.find(name);
    if (it == fields.end() || it->second.isEmpty()) return std::nullopt;
    return utf8(it->second.front());
  }
  bool has_year_item() const override { return true; }
  void remove_pictures(int type) override {
    // pictureList() returns its list by value, so removing and deleting pictures does not disturb
    // the loop. A FLAC file's comment can hold pictures too, so both places are cleared.
    for (auto* picture : comment_.pictureList())
      if (int(picture->type()) == type) comment_.removePicture(picture, true);
    if (flac_)
      for (auto* picture : flac_->pictureList())
        if (int(picture->type()) == type) flac_->removePicture(picture, true);
  }
  void add_front_cover(const Cover& cover) override {
    // A cover goes into one place only, and whichever object receives it takes ownership.
    if (flac_) flac_->addPicture(flac_picture(cover).release());
    else comment_.addPicture(flac_picture(cover).release());
  }

 private:
  TagLib::Ogg::XiphComment& comment_;
  TagLib::FLAC::File* flac_;
};

// MP4 item list ----------------------------------------------------------------------

const char* mp4_atom(ItemKey key) {
  switch (key) {
    case ItemKey::Title: return "\251nam";
    case ItemKey::Artist: return "\251ART";
    case ItemKey::Album: return "\251alb";
    case ItemKey::AlbumArtist: return "aART";
    case ItemKey::Genre: return "\251gen";
    case ItemKey::RecordingDate: return "\251day";
    case ItemKey::TrackNumber: return "trkn";
    default: return nullptr;
  }
}

// Reads digits up to the first other character: "7/12" gives 7. Text without a leading number, an
// empty string or a number too large for int leaves n at 0; leading spaces are not skipped, so "
// 7" gives 0 too.
int leading_number(std::string_view s) {
  int n = 0;
  std::from_chars(s.data(), s.data() + s.size(), n);
  return n;
}

class Mp4Editor final : public TagEditor {
 public:
  explicit Mp4Editor(TagLib::MP4::Tag& tag) : tag_(tag) {}

  void set(ItemKey key, const std::string& value) override {
    const char* atom = mp4_atom(key);
    if (!atom) return;
    if (key == ItemKey::TrackNumber) {
      // "trkn" holds the number and the total; "/12" keeps a total alone.
      const auto slash = value.find('/');
      const int total = slash == std::string::npos ? 0 : leading_number(std::string_view(value).substr(slash + 1));
      // "7/12" is stored as the pair 7 and 12. Without a slash, substr(0, npos) takes the whole
      // value, so "7" becomes 7 with a total of 0.
      tag_.setItem(atom, TagLib::MP4::Item(leading_number(value.substr(0, slash)), total));
      return;
    }
    // A genre given by number is a genre item too.
    if (key == ItemKey::Genre) tag_.removeItem("gnre");
    // setItem replaces the atom as a whole, so earlier values of the item are gone.
    tag_.setItem(atom, TagLib::StringList(text(value)));
  }
  void remove(ItemKey key) override {
    if (key == ItemKey::Genre) tag_.removeItem("gnre");
    if (const char* atom = mp4_atom(key)) tag_.removeItem(atom);
  }
  std::optional<std::string> first_text(ItemKey key) const override {
    const char* atom = mp4_atom(key);
    if (!atom || !tag_.contains(atom)) return std::nullopt;
    const TagLib::MP4::Item item = tag_.item(atom);
    if (key == ItemKey::TrackNumber) {
      // A total of 0 stands for none and is left off: (7, 12) reads as "7/12", (7, 0) as "7" and
      // (0, 12) as "0/12".
      const auto [number, total] = item.toIntPair();
      return std::to_string(number) + (total > 0 ? "/" + std::to_string(total) : "");
    }
    const auto values = item.toStringList();
    if (values.isEmpty()) return std::nullopt;
    return utf8(values.front());
  }
  bool has_year_item() const override { return false; }
  // "covr" pictures carry no type: tag reading calls them "other" (0).
  void remove_pictures(int type) override {
    // One atom holds all the covers, so type 0 clears every one of them, while a call for front
    // covers (3) changes nothing.
    if (type == 0) tag_.removeItem("covr");
  }
  void add_front_cover(const Cover& cover) override {
    TagLib::MP4::CoverArtList covers;
    // setItem overwrites the atom, so the covers already in it are carried over and the new one
    // goes last.
    if (tag_.contains("covr")) covers = tag_.item("covr").toCoverArtList();
    covers.append(TagLib::MP4::CoverArt(TagLib::MP4::CoverArt::JPEG, byte_vector(cover.jpeg)));
    tag_.setItem("covr", TagLib::MP4::Item(covers));
  }

 private:
  TagLib::MP4::Tag& tag_;
};

// ASF -----------------------------------------------------------------------------------

const char* asf_attribute(ItemKey key) {
  // Title and artist are missing because set and remove handle them before looking here. A
  // recording date has no attribute, so setting one does nothing; the year has its own.
  switch (key) {
    case ItemKey::Album: return "WM/AlbumTitle";
    case ItemKey::AlbumArtist: return "WM/AlbumArtist";
    case ItemKey::Genre: return "WM/Genre";
    case ItemKey::Year: return "WM/Year";
    case ItemKey::TrackNumber: return "WM/TrackNumber";
    default: return nullptr;
  }
}

// Title and artist live in the content description, where empty means none.
class AsfEditor final : public TagEditor {
 public:
  explicit AsfEditor(TagLib::ASF::Tag& tag) : tag_(tag) {}

  void set(ItemKey key, const std::string& value) override {
    if (key == ItemKey::Title) return tag_.setTitle(text(value));
    if (key == ItemKey::Artist) return tag_.setArtist(text(value));
    // Replaces all the values under the name, not just the first.
    if (const char* name = asf_attribute(key)) tag_.setAttribute(name, TagLib::ASF::Attribute(text(value)));
  }
  void remove(ItemKey key) override {
    // The content description has fixed fields that cannot be taken out, so removal means writing
    // an empty string.
    if (key == ItemKey::Title) return tag_.setTitle(String());
    if (key == ItemKey::Artist) return tag_.setArtist(String());
    if (const char* name = asf_attribute(key)) tag_.removeItem(name);
  }
  std::optional<std::string> first_text(ItemKey key) const override {
    const char* name = asf_attribute(key);
    if (!name || !tag_.contains(name)) return std::nullopt;
    const auto values = tag_.attribute(name);
    // Only text is returned: an attribute stored as a number, as a track number may be, reads as
    // absent. toString is reached only for a first value of the text type.
    if (values.isEmpty() || values.front().type() != TagLib::ASF::Attribute::UnicodeType) return std::nullopt;
    return utf8(values.front().toString());
  }
  bool has_year_item() const override { return true; }
  void remove_pictures(int type) override {
    if (!tag_.contains("WM/Picture")) return;
    // The attributes under one name are replaced together, so the values to keep are gathered and
    // written back. With pictures of types 3, 0 and 3, removing type 3 keeps the single 0. A value
    // that does not parse as a picture is kept, since its type cannot be known.
    TagLib::ASF::AttributeList kept;
    for (const auto& value : tag_.attribute("WM/Picture")) {
      const auto picture = value.toPicture();
      if (!picture.isValid() || int(picture.type()) != type) kept.append(value);
    }
    // With nothing left the item itself goes, so that no empty picture list stays in the tag.
    if (kept.isEmpty()) tag_.removeItem("WM/Picture");
    else tag_.setAttribute("WM/Picture", kept);
  }
  void add_front_cover(const Cover& cover) override {
    TagLib::ASF::Picture picture;
    picture.setType(TagLib::ASF::Picture::FrontCover);
    picture.setMimeType("image/jpeg");
    picture.setPicture(byte_vector(cover.jpeg));
    // addAttribute appends; setAttribute would throw away the pictures remove_pictures kept.
    tag_.addAttribute("WM/Picture", TagLib::ASF::Attribute(picture));
  }

 private:
  TagLib::ASF::Tag& tag_;
};

}  // namespace

// Returns null when the file offers no tag of the expected kind, so callers must test the result.
// The static casts are unchecked: they rely on type() matching the class of the TagLib file that
// was opened, and a new file type needs both to agree.
std::unique_ptr<TagEditor> primary_tag_editor(const TagFile& file) {
  auto id3v2 = [](TagLib::ID3v2::Tag* tag) -> std::unique_ptr<TagEditor> {
    return tag ? std::make_unique<Id3v2Editor>(*tag) : nullptr;
  };
  switch (file.type()) {
    case FileType::Mpeg:
    case FileType::Aac:
      // true creates the tag when the song has none, so an untagged song can be edited; the FLAC
      // comment below is asked for in the same way.
      return id3v2(static_cast<TagLib::MPEG::File&>(file.file()).ID3v2Tag(true));
    case FileType::Wav:
      return id3v2(static_cast<TagLib::RIFF::WAV::File&>(file.file()).ID3v2Tag());
    case FileType::Aiff:
      return id3v2(static_cast<TagLib::RIFF::AIFF::File&>(file.file()).tag());
    case FileType::Flac: {
      auto& f = static_cast<TagLib::FLAC::File&>(file.file());
      auto* comment = f.xiphComment(true);
      return comment ? std::make_unique<VorbisEditor>(*comment, &f) : nullptr;
    }
    case FileType::OggVorbis:
    case FileType::Opus: {
      // The tag arrives as TagLib's general base class, so the cast is checked and gives null for
      // another kind.
      auto* comment = dynamic_cast<TagLib::Ogg::XiphComment*>(file.file().tag());
      // Null for the FLAC file sends pictures into the comment itself.
      return comment ? std::make_unique<VorbisEditor>(*comment, nullptr) : nullptr;
    }
    case FileType::Mp4: {
      auto* tag = static_cast<TagLib::MP4::File&>(file.file()).tag();
      return tag ? std::make_unique<Mp4Editor>(*tag) : nullptr;
    }
    case FileType::Asf: {
      auto* tag = static_cast<TagLib::ASF::File&>(file.file()).tag();
      return tag ? std::make_unique<AsfEditor>(*tag) : nullptr;
    }
  }
  return nullptr;
}

// Returns the library's own verdict. True does not prove the file is good, which is why
// rewrite_song opens the saved copy again before it replaces the song.
bool save_primary_tag(const TagFile& file) {
  switch (file.type()) {
    // The library's plain save would strip APE and ID3v1 tags and copy the
    // ID3v2 fields into a new ID3v1 tag.
    case FileType::Mpeg:
    case FileType::Aac:
      return static_cast<TagLib::MPEG::File&>(file.file())
          .save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v4, TagLib::File::DoNotDuplicate);
    // Its plain save would drop the RIFF INFO chunk.
    case FileType::Wav:
      return static_cast<TagLib::RIFF::WAV::File&>(file.file())
          .save(TagLib::RIFF::WAV::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v4);
    case FileType::Aiff:
      return static_cast<TagLib::RIFF::AIFF::File&>(file.file()).save(TagLib::ID3v2::v4);
    // FLAC, Ogg Vorbis, Opus, MP4 and ASF files use the plain save; a new type whose plain save
    // touches other tags needs a case of its own above.
    default:
      return file.file().save();
  }
}

}  // namespace velmo::tagedit
