/*
 * Decides whether a package was signed with a given minisign key. Key and signature both arrive as
 * base64 around a text file that holds base64 lines of its own, so read_public_key and
 * read_signature decode twice. verify_minisign then compares the key ids, checks the package's
 * signature and last the global one, ending with a separate message at the first step that fails.
 */
#include "update/minisign.hpp"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace velmo::update {

namespace {

constexpr size_t kKeyIdBytes = 8;
constexpr std::string_view kTrustedPrefix = "trusted comment: ";
constexpr std::string_view kUntrustedPrefix = "untrusted comment: ";

struct PublicKey {
  std::array<unsigned char, kKeyIdBytes> key_id;
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> key;
};

struct Signature {
  bool prehashed = false;
  std::array<unsigned char, kKeyIdBytes> key_id;
  std::array<unsigned char, crypto_sign_BYTES> signature;
  std::string trusted_comment;
  std::array<unsigned char, crypto_sign_BYTES> global_signature;
};

// Strict base64 (the original alphabet, padding required, no blanks).
std::optional<std::string> decode_base64(std::string_view text) {
  // Room for all the text can decode to, with slack for an incomplete group: 8 characters give a
  // 9-byte buffer, of which at most 6 are used and the rest cut off below.
  std::string out(text.size() / 4 * 3 + 3, '\0');
  size_t length = 0;
  const char* end = nullptr;
  // Given an end pointer, libsodium can report success after stopping at a character outside the
  // alphabet, so the end it reached must also be the end of the text.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                        &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    return std::nullopt;
  out.resize(length);
  return out;
}

// The lines of a decoded file; a CR before a line break and one final line
// break are dropped.
std::vector<std::string_view> lines_of(std::string_view text) {
  // Otherwise a closing line break would add an empty line and upset the callers' exact line
  // counts: "a\nb\n" gives two lines, not three.
  if (text.ends_with('\n')) text.remove_suffix(1);
  std::vector<std::string_view> lines;
  for (size_t start = 0;;) {
    const size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    // The views point into `text`, so the decoded string must outlive them.
    lines.push_back(line);
    if (end == std::string_view::npos) return lines;
    start = end + 1;
  }
}

// Copies exactly N bytes and ignores what follows; `from` must hold at least N, which the callers'
// size checks ensure.
template <size_t N>
void copy_bytes(std::array<unsigned char, N>& to, std::string_view from) {
  std::copy_n(from.begin(), N, to.begin());
}

std::optional<PublicKey> read_public_key(std::string_view file_base64) {
  const auto file = decode_base64(file_base64);
  if (!file) return std::nullopt;
  const auto lines = lines_of(*file);
  if (lines.size() != 2 || !lines[0].starts_with(kUntrustedPrefix)) return std::nullopt;
  const auto raw = decode_base64(lines[1]);
  // 2 + 8 + 32 = 42 bytes exactly, which makes the fixed offsets below valid.
  if (!raw || raw->size() != 2 + kKeyIdBytes + crypto_sign_PUBLICKEYBYTES || !raw->starts_with("Ed"))
    return std::nullopt;
  PublicKey key;
  copy_bytes(key.key_id, std::string_view(*raw).substr(2));
  copy_bytes(key.key, std::string_view(*raw).substr(2 + kKeyIdBytes));
  return key;
}

std::optional<Signature> read_signature(std::string_view file_base64) {
  const auto file = decode_base64(file_base64);
  if (!file) return std::nullopt;
  const auto lines = lines_of(*file);
  if (lines.size() != 4 || !lines[0].starts_with(kUntrustedPrefix) || !lines[2].starts_with(kTrustedPrefix))
    return std::nullopt;
  const auto raw = decode_base64(lines[1]);
  const auto global = decode_base64(lines[3]);
  // The signature line must hold 2 + 8 + 64 = 74 bytes and the global one 64.
  if (!raw || raw->size() != 2 + kKeyIdBytes + crypto_sign_BYTES || !global || global->size() != crypto_sign_BYTES)
    return std::nullopt;
  Signature sig;
  if (raw->starts_with("ED")) sig.prehashed = true;
  else if (!raw->starts_with("Ed")) return std::nullopt;
  copy_bytes(sig.key_id, std::string_view(*raw).substr(2));
  copy_bytes(sig.signature, std::string_view(*raw).substr(2 + kKeyIdBytes));
  // The prefix is left out because the global signature covers only the comment's text after it.
  sig.trusted_comment = std::string(lines[2].substr(kTrustedPrefix.size()));
  copy_bytes(sig.global_signature, *global);
  return sig;
}

bool verifies(const unsigned char* signature, std::string_view message, const PublicKey& key) {
  return crypto_sign_verify_detached(signature, reinterpret_cast<const unsigned char*>(message.data()),
                                     message.size(), key.key.data()) == 0;
}

}  // namespace

Result<std::string> verify_minisign(std::string_view package, std::string_view signature_base64,
                       std::string_view public_key_base64) {
  // A repeated call returns 1, so only a negative result is a failure.
  if (sodium_init() < 0) return fail("The signature check could not start");
  const auto key = read_public_key(public_key_base64);
  if (!key) return fail("The update key of this build cannot be read");
  const auto sig = read_signature(signature_base64);
  if (!sig) return fail("The update's signature cannot be read");
  // Matching ids prove nothing by themselves; a mismatch just gets a clearer message than a failed
  // signature would.
  if (sig->key_id != key->key_id) return fail("The update was signed with another key");

  std::string signed_bytes;
  if (sig->prehashed) {
    // BLAKE2b mixes the output length into the hash, so the full 64 bytes must be asked for: a
    // shorter result would be a different hash, not a prefix.
    signed_bytes.resize(crypto_generichash_BYTES_MAX);
    crypto_generichash(reinterpret_cast<unsigned char*>(signed_bytes.data()), signed_bytes.size(),
                       reinterpret_cast<const unsigned char*>(package.data()), package.size(), nullptr, 0);
  }
  if (!verifies(sig->signature.data(), sig->prehashed ? std::string_view(signed_bytes) : package, *key))
    return fail("The update's signature does not match the download");

  // The raw 64 signature bytes come first, then the comment. This binds the two together, so a
  // comment taken from another signature fails.
  std::string global_message(reinterpret_cast<const char*>(sig->signature.data()), sig->signature.size());
  global_message += sig->trusted_comment;
  if (!verifies(sig->global_signature.data(), global_message, *key))
    return fail("The update's signature does not match its trusted comment");
  return sig->trusted_comment;
}

}  // namespace velmo::update
