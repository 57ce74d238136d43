/*
 * Gives the tag library a file stream over a descriptor, using positioned reads and writes and a
 * position of its own instead of the descriptor's offset. Inserting and removing are built from
 * moving the file's tail, writing and truncating. The first failure stays in error_, which stops
 * the read and write loops and blocks truncation from then on.
 */
#include "tagedit/checked_stream.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace velmo::tagedit {

namespace {

constexpr size_t kChunk = size_t{1} << 20;

}  // namespace

void CheckedStream::failed(int err) {
  // An errno of 0 becomes EIO, since 0 in error_ means that nothing failed.
  if (error_ == 0) error_ = err ? err : EIO;
}

size_t CheckedStream::read_at(long at, char* data, size_t size) {
  size_t done = 0;
  while (done < size && error_ == 0) {
    const ssize_t n = ::pread(fd_, data + done, size - done, at + long(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) failed(errno);
    // A read of 0 bytes is the end of the file, not a failure; the caller gets the shorter count.
    if (n <= 0) break;
    done += size_t(n);
  }
  return done;
}

bool CheckedStream::write_at(long at, const char* data, size_t size) {
  size_t done = 0;
  while (done < size && error_ == 0) {
    const ssize_t n = ::pwrite(fd_, data + done, size - done, at + long(done));
    if (n < 0 && errno == EINTR) continue;
    // A write that makes no progress counts as a failure, or the loop could repeat forever.
    if (n <= 0) failed(n < 0 ? errno : EIO);
    else done += size_t(n);
  }
  return error_ == 0;
}

TagLib::ByteVector CheckedStream::readBlock(unsigned long length) {
  // A damaged size field may ask for far more than the file holds.
  const long left = std::max(0L, this->length() - position_);
  const size_t wanted = std::min<size_t>(length, size_t(left));
  TagLib::ByteVector out(unsigned(wanted), '\0');
  const size_t got = wanted ? read_at(position_, out.data(), wanted) : 0;
  out.resize(unsigned(got));
  position_ += long(got);
  return out;
}

void CheckedStream::writeBlock(const TagLib::ByteVector& data) {
  if (write_at(position_, data.data(), data.size())) position_ += long(data.size());
}

void CheckedStream::move_tail(long from, long to) {
  const long end = length();
  if (from == to || from >= end) return;
  std::vector<char> buffer(kChunk);
  if (to > from) {
    // Growing: from the end backwards, so no byte is overwritten before it moved.
    for (long stop = end; stop > from && error_ == 0;) {
      const long start = std::max(from, stop - long(kChunk));
      const size_t n = read_at(start, buffer.data(), size_t(stop - start));
      write_at(start + (to - from), buffer.data(), n);
      stop = start;
    }
  } else {
    // Shrinking goes forwards, because each chunk lands before its source and so overwrites only
    // bytes already moved or being dropped.
    for (long start = from; start < end && error_ == 0; start += long(kChunk)) {
      const size_t n = read_at(start, buffer.data(), std::min(kChunk, size_t(end - start)));
      write_at(start - (from - to), buffer.data(), n);
    }
  }
}

void CheckedStream::insert(const TagLib::ByteVector& data, unsigned long start, unsigned long replace) {
  const long at = long(start);
  const long size = long(data.size());
  // A longer replacement needs its room first: 10 bytes over 4 move the tail from start + 4 to
  // start + 10 before the write. A shorter one, 4 over 10, is written first and then the 6
  // leftover bytes are removed.
  if (size > long(replace)) move_tail(at + long(replace), at + size);
  if (!write_at(at, data.data(), data.size())) return;
  if (size < long(replace)) removeBlock(start + data.size(), replace - data.size());
  position_ = at + size;
}

void CheckedStream::removeBlock(unsigned long start, unsigned long length) {
  if (length == 0) return;
  const long end = this->length();
  move_tail(long(start + length), long(start));
  // A range reaching past the end cuts at start: removing 20 bytes at 90 from a 100-byte file
  // gives max(90, 80) = 90.
  truncate(std::max(long(start), end - long(length)));
}

void CheckedStream::seek(long offset, Position p) {
  switch (p) {
    case Beginning: position_ = offset; break;
    case Current: position_ += offset; break;
    case End: position_ = length() + offset; break;
  }
}

long CheckedStream::length() {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) {
    failed(errno);
    return 0;
  }
  return long(st.st_size);
}

void CheckedStream::truncate(long length) {
  if (error_ == 0 && ::ftruncate(fd_, length) != 0) failed(errno);
}

}  // namespace velmo::tagedit
