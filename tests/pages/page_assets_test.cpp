/*
 * Checks the web files compiled into the program and the rules that turn a requested path into one
 * of them. The tests on the embedded table decode real data and compare it with the build output
 * under VELMO_WEB_OUT, so that output must come from the same build. Path resolution runs on a
 * small table whose entries have null data, as it looks at names alone. The last test feeds the
 * decoder bytes it cannot decode.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "pages/asset_table.hpp"
#include "pages/page_assets.hpp"

namespace fs = std::filesystem;
using velmo::pages::AssetEntry;
using velmo::pages::PageAssets;

namespace {

// Binary mode keeps line endings as they are. A file that cannot be opened reads as an empty
// string, so a missing source shows up as a mismatch with any non-empty asset.
std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Every embedded file decompresses to exactly the bytes the front-end build wrote.
TEST(EmbeddedAssets, EveryFileDecompressesToItsSource) {
  PageAssets assets(velmo::pages::embedded_assets());
  size_t checked = 0;
  for (const AssetEntry& e : velmo::pages::embedded_assets()) {
    auto bytes = assets.contents(e);
    ASSERT_TRUE(bytes) << e.path;
    // The leading slash is cut off because joining a folder with an absolute path would discard
    // the folder.
    const std::string source = read_all(fs::path(VELMO_WEB_OUT) / std::string(e.path.substr(1)));
    ASSERT_EQ(std::string((*bytes)->begin(), (*bytes)->end()), source) << e.path;
    ++checked;
  }
  // Without a lower bound, an empty table would pass the loop above unchecked.
  EXPECT_GE(checked, 4u);
  for (const char* page : {"/index.html", "/splash.html", "/lyrics.html", "/manual/index.html"})
    EXPECT_NE(assets.find(page), nullptr) << page;
}

// The main page's bundle is decoded ahead of its first request; what the
// page only fetches later (the visuals code) is not.
TEST(EmbeddedAssets, DecodesAheadTheLargeFilesAPageNames) {
  PageAssets assets(velmo::pages::embedded_assets());
  const auto decoded = assets.decode_named_by("/index.html");
  ASSERT_EQ(decoded.size(), 1u);
  EXPECT_TRUE(decoded[0].starts_with("/assets/main-") && decoded[0].ends_with(".js")) << decoded[0];
  EXPECT_TRUE(assets.decode_named_by("/nowhere.html").empty());
}

// A small table for the path rules.
const AssetEntry kTable[] = {
    {"/.hidden", nullptr, 0, 0},
    {"/THIRD-PARTY-NOTICES.txt", nullptr, 0, 0},
    {"/assets/main-X.css", nullptr, 0, 0},
    {"/assets/main-X.js", nullptr, 0, 0},
    {"/assets/neon-X.wsz", nullptr, 0, 0},
    {"/index.html", nullptr, 0, 0},
    {"/lyrics.html", nullptr, 0, 0},
    {"/manual/img/about.png", nullptr, 0, 0},
    {"/manual/index.html", nullptr, 0, 0},
    {"/my file.html", nullptr, 0, 0},
};

// Escapes are decoded before the lookup, and the shortened forms are tried next: "/my%20file"
// becomes "/my file", which is not in the table, and then matches as "/my file.html". What still
// has no match is answered with the index, not with null.
TEST(PageScheme, PathRules) {
  PageAssets assets(kTable);
  const std::pair<const char*, const char*> cases[] = {
      {"", "/index.html"},
      {"/", "/index.html"},
      {"/index.html", "/index.html"},
      {"index.html", "/index.html"},
      {"/lyrics", "/lyrics.html"},
      {"/manual", "/manual/index.html"},
      {"/manual/", "/manual/index.html"},
      {"/manual/img/about.png", "/manual/img/about.png"},
      {"/assets/main-X.js", "/assets/main-X.js"},
      {"/my%20file.html", "/my file.html"},
      {"/my%20file", "/my file.html"},
      {"/.hidden", "/.hidden"},
      {"/nowhere/at/all.js", "/index.html"},
      {"/INDEX.HTML", "/index.html"},  // exact match only: falls back to the index
      {"/%zz", "/index.html"},         // a malformed escape is answered as an unknown path
      {"/my%20file%2", "/index.html"},
  };
  for (auto [asked, answered] : cases) {
    const AssetEntry* e = assets.resolve(asked);
    ASSERT_NE(e, nullptr) << asked;
    EXPECT_EQ(e->path, answered) << asked;
  }
}

TEST(PageScheme, DamagedStreamIsAnErrorNotACrash) {
  const unsigned char junk[] = {0xff, 0x00, 0x13, 0x37};
  auto r = velmo::pages::brotli_decode(junk, sizeof junk, 100);
  EXPECT_FALSE(r);
}

}  // namespace
