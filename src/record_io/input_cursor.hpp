#pragma once
// The reading position of one input unit: bytes come from the file through a read buffer of
// 1024 bytes and are handed out record by record. A record's data ends at a line feed, or at a
// carriage return, from which everything up to and including the next line feed is skipped.
// A last line without a line feed is a complete record.
#include <cstdint>
#include <string_view>

namespace kest {

class InputCursor {
 public:
  static constexpr int end_of_record = -2;
  static constexpr int end_of_file = -1;
  static constexpr int buffer_bytes = 1024;
  // A record longer than this in a file that is not a plain file (a device such as /dev/zero,
  // which never ends) fails instead of being read for ever: 16 MiB, far beyond any record.
  static constexpr std::int64_t unending_record_bytes = std::int64_t{1} << 24;

  // Starts reading the open file descriptor fd at its first byte; name is used in reports.
  void attach(int fd, const char* name);

  // The next data byte of the current record (0..255), end_of_record at the record's end, or
  // end_of_file when no record is left. Does not move the position.
  int peek() {
    if (at_ordinary_byte()) return buffer_[pos_];
    return peek_beyond_ordinary_byte();
  }
  // Steps past what peek() returned; past end_of_record means to the next record's first byte.
  // Does nothing at end_of_file.
  void advance() {
    if (at_ordinary_byte()) {
      ++pos_;
      at_record_start_ = false;
      return;
    }
    advance_beyond_ordinary_byte();
  }
  // Skips the rest of the current record, its end included: the next statement starts at the
  // beginning of the following record.
  void skip_record();

  // True when the end-of-file flag is set or no unread byte is left in the file.
  bool no_unread_byte();
  // Byte offset in the file of the next unread byte.
  std::int64_t position() const { return buffer_start_ + pos_; }
  // 1-based number of the record (line) that holds the reading position, for messages.
  std::int64_t record_number() const { return record_number_; }

  // Ends the run with a READ failure report on this unit; message names what went wrong
  // (the record number is added in front of it).
  [[noreturn]] void fail(const char* code, std::string_view message) const;

 private:
  // The position holds a data byte in the buffer, the common case, which peek() and advance()
  // take without a call; a line end, a carriage return, a refill or the file's end go through
  // the two routines below.
  bool at_ordinary_byte() const { return pos_ < filled_ && buffer_[pos_] != '\n' && buffer_[pos_] != '\r'; }
  int peek_beyond_ordinary_byte();
  void advance_beyond_ordinary_byte();
  int next_raw();      // the byte at the position, refilling the buffer; end_of_file at the end
  void consume_raw();  // steps one byte past the position

  int fd_ = -1;
  const char* name_ = "";
  unsigned char buffer_[buffer_bytes];
  int filled_ = 0;            // bytes in the buffer
  int pos_ = 0;               // next unread byte in the buffer
  std::int64_t buffer_start_ = 0;  // file offset of buffer_[0]
  bool eof_flag_ = false;
  // What kind of file: a plain file ends; a device may never end, and a pipe blocks a read
  // until someone writes.
  bool plain_file_ = true;
  bool pipe_ = false;
  std::int64_t record_start_ = 0;  // file offset of the current record's first byte
  bool at_record_start_ = true;  // no byte of the current record consumed yet
  std::int64_t record_number_ = 1;
};

}  // namespace kest
