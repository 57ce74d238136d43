#pragma once
// Private to the tag layer: each kind of tag read into the one model.
#include <taglib/apetag.h>
#include <taglib/asftag.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mp4tag.h>
#include <taglib/xiphcomment.h>

#include "tagedit/tags.hpp"

namespace velmo::tagedit {

Tag from_id3v2(const TagLib::ID3v2::Tag& tag, Pictures pictures);
Tag from_id3v1(const TagLib::ID3v1::Tag& tag, Pictures pictures);
Tag from_ape(const TagLib::APE::Tag& tag, Pictures pictures);
// A FLAC file's picture blocks belong to its comment, which `comment` is
// null for when the file has none.
Tag from_vorbis(TagLib::Ogg::XiphComment* comment, const TagLib::List<TagLib::FLAC::Picture*>& blocks,
                Pictures pictures);
Tag from_info(const TagLib::RIFF::Info::Tag& tag, Pictures pictures);
Tag from_mp4(const TagLib::MP4::Tag& tag, Pictures pictures);
Tag from_asf(const TagLib::ASF::Tag& tag, Pictures pictures);

}  // namespace velmo::tagedit
