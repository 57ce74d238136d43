#pragma once
// Checks a package against a minisign signature with libsodium, before the
// package is written anywhere. The key and the signature arrive as base64 of
// the files minisign writes: a public-key file (an untrusted comment line,
// then base64 of "Ed" + 8-byte key id + 32-byte Ed25519 key) and a signature
// file (an untrusted comment line; base64 of "ED" or the older "Ed" + key id
// + 64-byte signature; "trusted comment: ..."; base64 of the 64-byte global
// signature over the signature and the trusted comment). "ED" signs the
// BLAKE2b-512 hash of the package, "Ed" the package itself.
#include <string_view>

#include "util/result.hpp"

namespace velmo::update {

// Succeeds only when every part decodes, the key ids match, the package's
// signature verifies and so does the global one over the trusted comment;
// answers that comment.
Result<std::string> verify_minisign(std::string_view package, std::string_view signature_base64,
                       std::string_view public_key_base64);

}  // namespace velmo::update
