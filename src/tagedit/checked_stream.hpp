#pragma once
// Private to tagedit: the stream the tag library writes a song through. The
// library's own file stream drops the errors of its writes (a full disk
// leaves a cut file that looks saved); this one keeps the first failure, and
// after it writes nothing more, so the caller can throw the copy away.
#include <taglib/tiostream.h>

#include <string>

namespace velmo::tagedit {

class CheckedStream final : public TagLib::IOStream {
 public:
  // Reads and writes `fd`, which the caller keeps open and closes.
  CheckedStream(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}

  // The errno of the first failed read or write; 0 when none failed.
  int error() const { return error_; }

  TagLib::FileName name() const override { return name_.c_str(); }
  TagLib::ByteVector readBlock(unsigned long length) override;
  void writeBlock(const TagLib::ByteVector& data) override;
  void insert(const TagLib::ByteVector& data, unsigned long start = 0, unsigned long replace = 0) override;
  void removeBlock(unsigned long start = 0, unsigned long length = 0) override;
  bool readOnly() const override { return false; }
  bool isOpen() const override { return true; }
  void seek(long offset, Position p = Beginning) override;
  long tell() const override { return position_; }
  long length() override;
  void truncate(long length) override;

 private:
  bool write_at(long at, const char* data, size_t size);
  size_t read_at(long at, char* data, size_t size);
  // Moves the bytes from `from` to the end of the file so they start at `to`.
  void move_tail(long from, long to);
  void failed(int err);

  int fd_;
  std::string name_;
  long position_ = 0;
  int error_ = 0;
};

}  // namespace velmo::tagedit
