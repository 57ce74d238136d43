/*
 * Tells songs by their extension and finds the Content-Type for a path, without regard to ASCII
 * case. One table holds the types for both servers: each row carries the bits of those that may
 * send it, and the two public lookups differ only in the bit they ask for.
 */
#include "util/file_types.hpp"

#include <algorithm>

#include "util/file_name.hpp"
#include "util/text.hpp"

namespace velmo {

namespace {

// Which server sends a kind of file.
enum Served : unsigned { kMedia = 1, kPages = 2, kBoth = kMedia | kPages };

struct ContentType {
  std::string_view extension;
  std::string_view type;
  Served served;
};

// An extension added to kAudioExtensions needs a kMedia row here too, or media_content_type falls
// back to the generic type for it.
constexpr ContentType kContentTypes[] = {
    {"mp3", "audio/mpeg", kMedia},
    {"flac", "audio/flac", kMedia},
    {"ogg", "audio/ogg", kMedia},
    {"oga", "audio/ogg", kMedia},
    {"opus", "audio/ogg", kMedia},
    {"wav", "audio/wav", kMedia},
    {"m4a", "audio/mp4", kMedia},
    {"mp4", "audio/mp4", kMedia},
    {"aac", "audio/aac", kMedia},
    {"webm", "audio/webm", kMedia},
    {"jpg", "image/jpeg", kBoth},
    {"jpeg", "image/jpeg", kBoth},
    {"png", "image/png", kBoth},
    {"gif", "image/gif", kBoth},
    {"webp", "image/webp", kBoth},
    {"bmp", "image/bmp", kMedia},
    {"wsz", "application/zip", kMedia},
    {"zip", "application/zip", kMedia},
    {"html", "text/html; charset=utf-8", kPages},
    {"js", "text/javascript; charset=utf-8", kPages},
    {"mjs", "text/javascript; charset=utf-8", kPages},
    {"css", "text/css; charset=utf-8", kPages},
    {"json", "application/json", kPages},
    {"txt", "text/plain; charset=utf-8", kPages},
    {"svg", "image/svg+xml", kPages},
    {"ico", "image/x-icon", kPages},
    {"woff2", "font/woff2", kPages},
    {"wasm", "application/wasm", kPages},
};

std::string_view content_type(std::string_view path, Served by) {
  const std::string_view extension = extension_of(path);
  // For "a/Cover.SVG" the page lookup gives "image/svg+xml"; the media lookup passes over that
  // row, as kPages & kMedia is 0, and ends at the fallback.
  for (const ContentType& row : kContentTypes)
    if ((row.served & by) && equals_ascii_nocase(extension, row.extension)) return row.type;
  return "application/octet-stream";
}

}  // namespace

// Expects the extension as extension_of returns it: ".mp3" with its dot would not match.
bool is_audio_extension(std::string_view extension) {
  return std::ranges::any_of(kAudioExtensions,
                             [&](std::string_view known) { return equals_ascii_nocase(extension, known); });
}

std::string_view media_content_type(std::string_view path) { return content_type(path, kMedia); }

std::string_view page_content_type(std::string_view path) { return content_type(path, kPages); }

}  // namespace velmo
