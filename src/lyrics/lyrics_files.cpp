/*
 * Finds the lyrics kept for a song and writes new ones beside it. Reading tries the sibling
 * ".lrc", then ".txt", then the tags inside the song, and the first source with non-blank text
 * wins. Each source yields nothing when it can't be read or is blank, which is what lets the
 * search move on. Saving turns line ends into CR LF and then picks between replacing the file
 * atomically and writing over it.
 */
#include "lyrics/lyrics_files.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tagedit/tags.hpp"
#include "util/atomic_file.hpp"
#include "util/file_name.hpp"
#include "util/file_text.hpp"
#include "util/json.hpp"
#include "util/os_error.hpp"
#include "util/page_path.hpp"
#include "util/text.hpp"
#include "util/unique_fd.hpp"

namespace velmo::lyrics {

namespace {

// Expects one line without its LF. "[1:2]" just passes with five bytes and its colon at 2;
// "[1234:5]" fails because its colon is at 5. Past the first digit nothing but the colon's place
// is checked.
bool line_has_time_tag(std::string_view line) {
  // Only the start of the line is trimmed; the offsets count from there.
  const std::string_view trimmed = trim_white_space(line);
  line.remove_prefix(static_cast<size_t>(trimmed.data() - line.data()));
  if (line.size() < 5 || line[0] != '[' || line[1] < '0' || line[1] > '9') return false;
  const auto colon = line.find(':');
  return colon >= 2 && colon <= 4;
}

// CR LF pairs to LF first, then every LF to CR LF; a lone CR stays.
std::string crlf_line_ends(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Drops the CR of a pair because the LF that follows writes its own, so "a\r\nb\n" becomes
    // "a\r\nb\r\n" and text already in CR LF comes out unchanged.
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// The last way to keep lyrics when the folder takes no new file but the
// song's ".lrc" may be written: over its old content.
Status write_in_place(const std::string& file, std::string_view bytes) {
  // There is no O_CREAT, so the file must already exist. O_NOFOLLOW refuses a symbolic link, and
  // O_NONBLOCK keeps a FIFO in the file's place from hanging the open.
  UniqueFd fd(::open(file.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!fd) return fail(os_error_text(errno));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return fail(os_error_text(errno));
  if (!S_ISREG(st.st_mode)) return fail("not a regular file");
  // One write may take fewer bytes than asked, so the loop goes on with the remainder; EINTR
  // repeats the same piece.
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd.get(), bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(os_error_text(errno));
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return {};
}

std::optional<LyricsResult> read_sibling(const std::string& song, const char* ext) {
  std::string file = sibling_path(song, ext);
  auto text = read_file_text(file, kLyricsTextLimit);
  if (!text) return std::nullopt;
  return lyrics_of_file_text(std::move(*text), ext, std::move(file));
}

std::optional<LyricsResult> read_tag_lyrics(const std::string& song) {
  auto file = tagedit::open_tag_file(song);
  if (!file) return std::nullopt;
  for (const auto& tag : tagedit::read_tag_list(*file, tagedit::Pictures::Skip)) {
    const auto text = tag.first_text(tagedit::ItemKey::Lyrics);
    // A blank lyrics item doesn't end the search: a later tag of the same file may hold the text.
    if (!text || is_blank(*text)) continue;
    return LyricsResult{*text, has_time_tags(*text), "tag", ""};
  }
  return std::nullopt;
}

}  // namespace

std::string lyrics_result_json(const LyricsResult& r) {
  return to_json_text(Json{{"text", r.text}, {"synced", r.synced}, {"src", r.src}, {"file", r.file}});
}

bool is_blank(std::string_view text) { return trim_white_space(text).empty(); }

bool has_time_tags(std::string_view text) {
  while (true) {
    const auto lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    // A CR is cut just where an LF ended the line, so it doesn't count towards the tag's five-byte
    // minimum.
    if (lf != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    if (line_has_time_tag(line)) return true;
    if (lf == std::string_view::npos) return false;
    text.remove_prefix(lf + 1);
  }
}

std::optional<LyricsResult> lyrics_of_file_text(std::string text, std::string_view src, std::string file) {
  if (is_blank(text)) return std::nullopt;
  // Worked out before the text is moved into the result.
  const bool synced = has_time_tags(text);
  return LyricsResult{std::move(text), synced, std::string(src), std::move(file)};
}

std::string sibling_path(std::string_view song, std::string_view ext) {
  return fmt::format("{}.{}", without_extension(song), ext);
}

LyricsResult read_lyrics(const std::string& song) {
  // A refused path gives the same empty record as a song without lyrics; callers tell by the empty
  // `src`.
  if (!check_page_path(song)) return {};
  for (const char* ext : {"lrc", "txt"})
    if (auto found = read_sibling(song, ext)) return std::move(*found);
  if (auto found = read_tag_lyrics(song)) return std::move(*found);
  return {};
}

Result<std::string> save_lyrics(const std::string& song, std::string_view text) {
  if (!check_page_path(song)) return fail("Couldn't save next to the song (Invalid path)");
  const std::string file = sibling_path(song, "lrc");
  const std::string bytes = crlf_line_ends(text);
  const std::filesystem::path folder = std::filesystem::path(file).parent_path();
  // Through a temp file and a rename, so a crash or a full disk never leaves
  // hand-edited lyrics cut short; in place only where the folder takes no
  // new file.
  const bool folder_writable = ::access(folder.empty() ? "." : folder.c_str(), W_OK) == 0;
  std::error_code ec;
  // An error here counts as "no such file", which leads to the atomic write and lets that report
  // the reason.
  const bool exists = std::filesystem::is_regular_file(file, ec);
  Status written = folder_writable || !exists ? write_file_atomically(file, bytes) : write_in_place(file, bytes);
  if (!written) return fail(fmt::format("Couldn't save next to the song ({})", written.error()));
  return file;
}

}  // namespace velmo::lyrics
