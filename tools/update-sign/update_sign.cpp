// Makes test key pairs and signs update packages in minisign's format, so the
// tests need no minisign tool:
//   update-sign keygen SECRET PUBLIC      a new key pair (PUBLIC is the
//                                         public-key file the program reads)
//   update-sign sign SECRET FILE [--version V] [--legacy] [--trusted TEXT]
//                                         the signature file on stdout: "ED"
//                                         (BLAKE2b-512 prehash), or "Ed" with
//                                         --legacy; the trusted comment
//                                         "velmo V FILENAME" names the
//                                         version the package is
// The secret-key file is this tool's own: one line, base64 of the key id and
// the 64-byte Ed25519 secret key. It is for test keys only.
#include <sodium.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace {

constexpr size_t kKeyIdBytes = 8;

std::string base64(std::string_view bytes) {
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

std::string unbase64(std::string_view text) {
  std::string out(text.size(), '\0');
  size_t length = 0;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), "\n",
                        &length, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
    return {};
  out.resize(length);
  return out;
}

std::string read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool write_file(const char* path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return bool(out);
}

std::string hex_id(std::string_view id) {
  std::string out;
  // minisign names the key id as a little-endian 64-bit number.
  for (size_t i = id.size(); i-- > 0;) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned char>(id[i]));
    out += digits;
  }
  return out;
}

std::string sign_bytes(std::string_view message, const std::string& secret) {
  std::string sig(crypto_sign_BYTES, '\0');
  crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                       reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                       reinterpret_cast<const unsigned char*>(secret.data()));
  return sig;
}

int keygen(const char* secret_path, const char* public_path) {
  std::string pk(crypto_sign_PUBLICKEYBYTES, '\0'), sk(crypto_sign_SECRETKEYBYTES, '\0');
  crypto_sign_keypair(reinterpret_cast<unsigned char*>(pk.data()), reinterpret_cast<unsigned char*>(sk.data()));
  std::string id(kKeyIdBytes, '\0');
  randombytes_buf(id.data(), id.size());
  const std::string public_file =
      "untrusted comment: minisign public key " + hex_id(id) + "\n" + base64("Ed" + id + pk) + "\n";
  if (!write_file(secret_path, base64(id + sk) + "\n") || !write_file(public_path, public_file)) {
    std::fprintf(stderr, "update-sign: cannot write the key files\n");
    return 1;
  }
  return 0;
}

int sign(const char* secret_path, const char* file, bool legacy, const std::string& trusted) {
  const std::string secret = unbase64(read_file(secret_path));
  if (secret.size() != kKeyIdBytes + crypto_sign_SECRETKEYBYTES) {
    std::fprintf(stderr, "update-sign: %s is not a secret key of this tool\n", secret_path);
    return 1;
  }
  const std::string id = secret.substr(0, kKeyIdBytes), sk = secret.substr(kKeyIdBytes);
  const std::string package = read_file(file);
  std::string message = package;
  if (!legacy) {
    message.assign(crypto_generichash_BYTES_MAX, '\0');
    crypto_generichash(reinterpret_cast<unsigned char*>(message.data()), message.size(),
                       reinterpret_cast<const unsigned char*>(package.data()), package.size(), nullptr, 0);
  }
  const std::string signature = sign_bytes(message, sk);
  const std::string global = sign_bytes(signature + trusted, sk);
  std::printf("untrusted comment: signature from update-sign secret key\n%s\ntrusted comment: %s\n%s\n",
              base64((legacy ? "Ed" : "ED") + id + signature).c_str(), trusted.c_str(), base64(global).c_str());
  return 0;
}

int usage() {
  std::fprintf(stderr, "usage: update-sign keygen SECRET PUBLIC | update-sign sign SECRET FILE [--version V] [--legacy] [--trusted TEXT]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (sodium_init() < 0) return 1;
  const std::string_view command = argc > 1 ? argv[1] : "";
  if (command == "keygen" && argc == 4) return keygen(argv[2], argv[3]);
  if (command != "sign" || argc < 4) return usage();
  bool legacy = false;
  std::string trusted = "file:" + std::filesystem::path(argv[3]).filename().string();
  for (int i = 4; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "--legacy") legacy = true;
    else if (option == "--trusted" && i + 1 < argc) trusted = argv[++i];
    else if (option == "--version" && i + 1 < argc)
      trusted = "velmo " + std::string(argv[++i]) + " " + std::filesystem::path(argv[3]).filename().string();
    else return usage();
  }
  return sign(argv[2], argv[3], legacy, trusted);
}
