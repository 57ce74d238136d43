/*
 * Runs CheckedStream on real files and compares what is then on disk. One test edits the front of
 * a large file and reads its end, the other checks that a failed write shows in error(). The
 * descriptor is declared before the stream that uses it, so it is closed after the stream is gone.
 */
#include "tagedit/checked_stream.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include "support/temp_folder.hpp"
#include "util/unique_fd.hpp"

using velmo::UniqueFd;
using velmo::tagedit::CheckedStream;
using velmo::test_support::read_file;
using velmo::test_support::TempFolder;
using velmo::test_support::write_file;

namespace {

TagLib::ByteVector bytes(const std::string& s) { return TagLib::ByteVector(s.data(), unsigned(s.size())); }

// The tag library grows and shrinks a song's tag in place: the rest of the
// file moves with it, byte for byte, also across many buffers.
TEST(CheckedStream, InsertAndRemoveMoveTheRestOfTheFile) {
  TempFolder dir;
  const auto path = dir.path() / "song";
  std::string tail(3 << 20, '\0');
  // i * 7 repeats every 256 bytes; i / 4096 shifts the pattern by one per block, so neighbouring
  // blocks differ and a swapped or repeated one shows.
  for (size_t i = 0; i < tail.size(); ++i) tail[i] = char(i * 7 + i / 4096);
  write_file(path, "HEADxx" + tail);
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_CLOEXEC));
  CheckedStream stream(fd.get(), path.string());

  stream.insert(bytes("HEADER-GROWN"), 0, 6);
  EXPECT_EQ(read_file(path), "HEADER-GROWN" + tail);
  // Twelve bytes give way to one, so the tail moves back by 11.
  stream.insert(bytes("H"), 0, 12);
  EXPECT_EQ(read_file(path), "H" + tail);
  stream.insert(bytes("ab"), 1, 0);
  EXPECT_EQ(read_file(path), "Hab" + tail);
  stream.removeBlock(0, 3);
  EXPECT_EQ(read_file(path), tail);

  // A read past the end gives the four bytes left, then nothing, and neither counts as an error.
  stream.seek(-4, CheckedStream::End);
  EXPECT_EQ(stream.readBlock(100), bytes(tail.substr(tail.size() - 4)));
  EXPECT_EQ(stream.readBlock(100).size(), 0u);
  EXPECT_EQ(stream.error(), 0);
}

TEST(CheckedStream, KeepsTheFirstFailure) {
  TempFolder dir;
  const auto path = dir.path() / "song";
  write_file(path, "abc");
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  CheckedStream stream(fd.get(), path.string());
  // writeBlock returns nothing, so error() is where the refused write shows.
  stream.writeBlock(bytes("xyz"));
  EXPECT_EQ(stream.error(), EBADF);
  EXPECT_EQ(read_file(path), "abc");
}

}  // namespace
