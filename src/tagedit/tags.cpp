/*
 * Turns an open file into a list of tags in the shared model and picks one of them. read_tag_list
 * downcasts TagLib's file according to its FileType and hands each tag it finds to the matching
 * from_ converter; choose_tag then prefers the type's primary kind. The order of the push_back
 * calls matters, because choose_tag falls back to the front of the list.
 */
#include "tagedit/tags.hpp"

#include <taglib/aifffile.h>
#include <taglib/asffile.h>
#include <taglib/flacfile.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <algorithm>

#include "tagedit/tag_kinds.hpp"

namespace velmo::tagedit {

const TagItem* Tag::first(ItemKey key) const {
  const auto it = std::ranges::find(items, key, &TagItem::key);
  // The pointer leads into `items`, so it holds only until that vector changes or the Tag is gone.
  return it == items.end() ? nullptr : &*it;
}

std::optional<std::string> Tag::first_text(ItemKey key) const {
  const TagItem* item = first(key);
  // A first item of another form ends the search: with a Locator first and a Text second under one
  // key, the answer is nullopt, not the second text.
  if (!item || item->form != ValueForm::Text) return std::nullopt;
  return item->value;
}

// The getters of the classes hand back an empty tag when asked for one that
// is not on disk, so each tag is taken only when its has...Tag() says so.
std::vector<Tag> read_tag_list(const TagFile& file, Pictures pictures) {
  std::vector<Tag> tags;
  switch (file.type()) {
    case FileType::Mpeg:
    case FileType::Aac: {
      // The cast is unchecked: file.type() must agree with the class of the TagLib object, or the
      // behaviour is undefined.
      auto& f = static_cast<TagLib::MPEG::File&>(file.file());
      if (f.hasID3v2Tag()) tags.push_back(from_id3v2(*f.ID3v2Tag(), pictures));
      if (f.hasAPETag()) tags.push_back(from_ape(*f.APETag(), pictures));
      if (f.hasID3v1Tag()) tags.push_back(from_id3v1(*f.ID3v1Tag(), pictures));
      break;
    }
    case FileType::Flac: {
      auto& f = static_cast<TagLib::FLAC::File&>(file.file());
      const auto blocks = f.pictureList();
      // Picture blocks alone are enough for a tag: with one block and no comment, from_vorbis gets
      // null and that block.
      if (f.hasXiphComment() || !blocks.isEmpty())
        tags.push_back(from_vorbis(f.hasXiphComment() ? f.xiphComment() : nullptr, blocks, pictures));
      if (f.hasID3v2Tag()) tags.push_back(from_id3v2(*f.ID3v2Tag(), pictures));
      if (f.hasID3v1Tag()) tags.push_back(from_id3v1(*f.ID3v1Tag(), pictures));
      break;
    }
    case FileType::Wav: {
      auto& f = static_cast<TagLib::RIFF::WAV::File&>(file.file());
      if (f.hasID3v2Tag()) tags.push_back(from_id3v2(*f.ID3v2Tag(), pictures));
      if (f.hasInfoTag()) tags.push_back(from_info(*f.InfoTag(), pictures));
      break;
    }
    case FileType::OggVorbis:
    case FileType::Opus: {
      // Every Ogg Vorbis or Opus stream carries its comment header.
      if (auto* comment = dynamic_cast<TagLib::Ogg::XiphComment*>(file.file().tag()))
        tags.push_back(from_vorbis(comment, {}, pictures));
      break;
    }
    case FileType::Mp4: {
      auto& f = static_cast<TagLib::MP4::File&>(file.file());
      if (f.hasMP4Tag()) tags.push_back(from_mp4(*f.tag(), pictures));
      break;
    }
    case FileType::Aiff: {
      auto& f = static_cast<TagLib::RIFF::AIFF::File&>(file.file());
      if (f.hasID3v2Tag()) tags.push_back(from_id3v2(*f.tag(), pictures));
      break;
    }
    case FileType::Asf: {
      // The header always has room for the tag: an empty one counts as none.
      auto& f = static_cast<TagLib::ASF::File&>(file.file());
      if (f.tag() && !f.tag()->isEmpty()) tags.push_back(from_asf(*f.tag(), pictures));
      break;
    }
  }
  return tags;
}

const Tag* choose_tag(const std::vector<Tag>& tags, FileType type) {
  if (tags.empty()) return nullptr;
  const auto primary = primary_tag_kind(type);
  const auto it = std::ranges::find_if(tags, [&](const Tag& t) { return primary && t.kind == *primary; });
  // The result points into the caller's vector, which must outlive it unchanged.
  return it != tags.end() ? &*it : &tags.front();
}

}  // namespace velmo::tagedit
