#pragma once
// What the program makes of a file's extension (util/file_name.hpp): whether
// it is a song, and the Content-Type it is served with. The media server and
// the page scheme share one table but know different kinds of files.
#include <array>
#include <string_view>

namespace velmo {

// The audio extensions, without dots, in the order the file dialog's "Audio"
// filter lists them; the folder walk takes the same ones.
inline constexpr std::array<std::string_view, 8> kAudioExtensions = {"mp3", "wav",  "flac", "ogg",
                                                                     "m4a", "aac", "opus", "webm"};

// Whether `extension` is one of kAudioExtensions, its ASCII letters in any case.
bool is_audio_extension(std::string_view extension);

// The Content-Type of a song, picture or skin file the media server sends,
// chosen by the extension of the path's name (any case);
// "application/octet-stream" for anything else.
std::string_view media_content_type(std::string_view path);

// The Content-Type of a page file (markup, script, style, text, picture,
// font, WebAssembly), the text kinds with "; charset=utf-8";
// "application/octet-stream" for anything else.
std::string_view page_content_type(std::string_view path);

}  // namespace velmo
