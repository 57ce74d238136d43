/*
 * Checks three lookups by file extension: whether it is audio, and which content type the media
 * files and the application's pages are given. The two content type tables are separate on purpose
 * of their tests, since a kind known to one can be plain bytes to the other.
 */
#include "util/file_types.hpp"

#include <gtest/gtest.h>

namespace velmo {
namespace {

TEST(AudioExtension, TheEightInAnyAsciiCase) {
  // The whole extension has to match: "mp" is too short, and a trailing space or a leading
  // non-ASCII letter is refused.
  const std::pair<const char*, bool> cases[] = {
      {"mp3", true},  {"MP3", true},   {"Mp3", true},  {"wav", true},  {"flac", true}, {"ogg", true},
      {"m4a", true},  {"aac", true},   {"OPUS", true}, {"webm", true}, {"mp4", false}, {"oga", false},
      {"", false},    {"mp", false},   {"mp3 ", false}, {"\xC3\xA9mp3", false},
  };
  for (const auto& [extension, audio] : cases) EXPECT_EQ(is_audio_extension(extension), audio) << extension;
}

TEST(ContentTypes, MediaFilesByExtensionInAnyCase) {
  // The extension comes from the file's name alone. In /m/.mp3 the leading dot begins the name,
  // and in /m.mp3/noext the dot belongs to the folder, so both fall back to plain bytes.
  const std::pair<const char*, const char*> cases[] = {
      {"/m/a.mp3", "audio/mpeg"},      {"/m/A.MP3", "audio/mpeg"},     {"/m/b.flac", "audio/flac"},
      {"/m/c.ogg", "audio/ogg"},       {"/m/d.opus", "audio/ogg"},     {"/m/e.wav", "audio/wav"},
      {"/m/f.m4a", "audio/mp4"},       {"/m/g.aac", "audio/aac"},      {"/m/h.webm", "audio/webm"},
      {"/m/cover.JPG", "image/jpeg"},  {"/m/cover.bmp", "image/bmp"},  {"/s/base.wsz", "application/zip"},
      {"/m/.mp3", "application/octet-stream"}, {"/m.mp3/noext", "application/octet-stream"},
      {"/m/x.exe", "application/octet-stream"},
      // Page kinds are not the media server's: a local page is not served as one.
      {"/m/page.html", "application/octet-stream"}, {"/m/a.js", "application/octet-stream"},
      {"/m/a.svg", "application/octet-stream"},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(media_content_type(path), type) << path;
}

TEST(ContentTypes, PageFilesWithTheirCharset) {
  // The text kinds name their charset, while JSON, SVG, images and fonts go without one. The same
  // .wsz that is a zip archive in the media table is plain bytes here.
  const std::pair<const char*, const char*> cases[] = {
      {"/index.html", "text/html; charset=utf-8"},
      {"/assets/main-X.js", "text/javascript; charset=utf-8"},
      {"/assets/main-X.css", "text/css; charset=utf-8"},
      {"/manual/img/about.png", "image/png"},
      {"/THIRD-PARTY-NOTICES.txt", "text/plain; charset=utf-8"},
      {"/assets/presets.json", "application/json"},
      {"/assets/font-X.woff2", "font/woff2"},
      {"/assets/icon-X.svg", "image/svg+xml"},
      {"/no-extension", "application/octet-stream"},
      // Media kinds are not the pages': a bundled skin goes out as bytes.
      {"/assets/neon-X.wsz", "application/octet-stream"},
      {"/assets/a.mp3", "application/octet-stream"},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(page_content_type(path), type) << path;
}

}  // namespace
}  // namespace velmo
