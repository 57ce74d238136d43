#include "ownlib/adts.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "util/unique_fd.hpp"

namespace velmo::ownlib {

namespace {

constexpr std::array<double, 13> kSampleRates = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                                 22050, 16000, 12000, 11025, 8000,  7350};
constexpr uint64_t kSamplesPerBlock = 1024;
// How far past the tags a damaged or padded file is searched for its first frame.
constexpr uint64_t kSyncSearchLimit = 64 * 1024;

// Reads small pieces at increasing offsets through one window, so walking
// thousands of frame headers costs a few large reads.
class WindowReader {
 public:
  WindowReader(int fd, uint64_t size) : fd_(fd), size_(size) {}

  bool read(uint64_t pos, uint8_t* out, size_t n) {
    if (pos + n > size_) return false;
    if (pos < start_ || pos + n > start_ + window_.size()) {
      window_.resize(kWindow);
      const ssize_t got = ::pread(fd_, window_.data(), kWindow, static_cast<off_t>(pos));
      if (got < 0) {
        window_.clear();
        return false;
      }
      window_.resize(static_cast<size_t>(got));
      start_ = pos;
      if (n > window_.size()) return false;
    }
    std::memcpy(out, window_.data() + (pos - start_), n);
    return true;
  }

  uint64_t size() const { return size_; }

 private:
  static constexpr size_t kWindow = 256 * 1024;
  int fd_;
  uint64_t size_;
  uint64_t start_ = 0;
  std::vector<uint8_t> window_;
};

// The same reads over bytes already in memory.
class MemoryReader {
 public:
  explicit MemoryReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  bool read(uint64_t pos, uint8_t* out, size_t n) const {
    if (pos > bytes_.size() || n > bytes_.size() - pos) return false;
    std::memcpy(out, bytes_.data() + pos, n);
    return true;
  }

  uint64_t size() const { return bytes_.size(); }

 private:
  std::span<const uint8_t> bytes_;
};

struct Frame {
  uint64_t length;
  unsigned rate_index;
  unsigned blocks;
};

template <class Reader>
std::optional<Frame> frame_at(Reader& reader, uint64_t pos) {
  std::array<uint8_t, 7> h{};
  if (!reader.read(pos, h.data(), h.size())) return std::nullopt;
  // 12 sync bits, then the layer, which is always 0 in ADTS.
  if (h[0] != 0xFF || (h[1] & 0xF6) != 0xF0) return std::nullopt;
  const unsigned rate_index = (h[2] >> 2) & 0x0F;
  if (rate_index >= kSampleRates.size()) return std::nullopt;
  const uint64_t length = ((h[3] & 0x03u) << 11) | (static_cast<unsigned>(h[4]) << 3) | (h[5] >> 5);
  const uint64_t header_length = (h[1] & 0x01) ? 7 : 9;
  if (length < header_length || pos + length > reader.size()) return std::nullopt;
  return Frame{length, rate_index, (h[6] & 0x03u) + 1};
}

// The offset after any ID3v2 tags at the start.
template <class Reader>
uint64_t skip_id3v2(Reader& reader) {
  uint64_t pos = 0;
  std::array<uint8_t, 10> h{};
  while (reader.read(pos, h.data(), h.size()) && std::memcmp(h.data(), "ID3", 3) == 0) {
    const uint64_t body = (static_cast<uint64_t>(h[6] & 0x7F) << 21) | ((h[7] & 0x7F) << 14) |
                          ((h[8] & 0x7F) << 7) | (h[9] & 0x7F);
    const bool footer = (h[5] & 0x10) != 0;
    pos += 10 + body + (footer ? 10 : 0);
  }
  return pos;
}

// The first offset where a frame starts and is followed by another frame or
// by the end of the file; a lone sync pattern in padding is not enough.
template <class Reader>
std::optional<uint64_t> find_first_frame(Reader& reader, uint64_t from) {
  for (uint64_t pos = from; pos < from + kSyncSearchLimit && pos < reader.size(); ++pos) {
    const auto frame = frame_at(reader, pos);
    if (!frame) continue;
    const uint64_t next = pos + frame->length;
    if (next == reader.size() || frame_at(reader, next)) return pos;
  }
  return std::nullopt;
}

// Every frame from the first counts, up to the first that does not fit.
template <class Reader>
std::optional<double> walk_frames(Reader& reader) {
  const auto first = find_first_frame(reader, skip_id3v2(reader));
  if (!first) return std::nullopt;
  uint64_t pos = *first;
  const unsigned rate_index = frame_at(reader, pos)->rate_index;
  uint64_t samples = 0;
  while (const auto frame = frame_at(reader, pos)) {
    samples += frame->blocks * kSamplesPerBlock;
    pos += frame->length;
  }
  return static_cast<double>(samples) / kSampleRates[rate_index];
}

}  // namespace

std::optional<double> adts_duration(const std::string& path) {
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return std::nullopt;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  WindowReader reader(fd.get(), static_cast<uint64_t>(st.st_size));
  return walk_frames(reader);
}

std::optional<double> adts_duration_of(std::span<const uint8_t> bytes) {
  MemoryReader reader(bytes);
  return walk_frames(reader);
}

}  // namespace velmo::ownlib
