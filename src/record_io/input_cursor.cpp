/*
 * Reads a file descriptor through a buffer one byte at a time and keeps track of records: lines
 * ended by a line feed, a carriage return or the end of the file. peek_beyond_ordinary_byte and
 * advance_beyond_ordinary_byte turn line ends into end_of_record and count records from 1. The
 * position and record_start_ bound how long a record may grow in a file that is not plain. Any
 * read that cannot go on fails with F6500, naming the line where it stopped.
 */
#include "record_io/input_cursor.hpp"

#include <cerrno>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "record_io/record_io.hpp"

namespace kest {

void InputCursor::attach(int fd, const char* name) {
  fd_ = fd;
  name_ = name;
  filled_ = 0;
  pos_ = 0;
  buffer_start_ = 0;
  eof_flag_ = false;
  at_record_start_ = true;
  record_number_ = 1;
  record_start_ = 0;
  struct stat st;
  // A descriptor that fstat cannot describe is taken as a plain file, and only a fifo or a socket
  // counts as a pipe.
  plain_file_ = ::fstat(fd, &st) != 0 || S_ISREG(st.st_mode);
  pipe_ = !plain_file_ && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
}

int InputCursor::next_raw() {
  if (pos_ < filled_) return buffer_[pos_];
  if (eof_flag_) return end_of_file;
  buffer_start_ += filled_;
  pos_ = 0;
  filled_ = 0;
  // A pipe fails on its first read, as soon as the empty buffer needs filling.
  if (pipe_) fail("F6500", "the file is a pipe: it cannot be read to its end");
  if (!plain_file_ && position() - record_start_ > unending_record_bytes) {
    fail("F6500", "a record of more than 16 MiB in a file that is not a plain file: it does not end");
  }
  for (;;) {
    const ssize_t n = ::read(fd_, buffer_, buffer_bytes);
    if (n > 0) {
      filled_ = static_cast<int>(n);
      return buffer_[0];
    }
    if (n == 0) {
      eof_flag_ = true;
      return end_of_file;
    }
    if (errno == EINTR) continue;
    char message[160];
    std::snprintf(message, sizeof message, "the file cannot be read (%s)",
                  errno == EBADF ? "it is open for writing only" : "input/output error");
    fail("F6500", message);
  }
}

void InputCursor::consume_raw() { ++pos_; }

int InputCursor::peek_beyond_ordinary_byte() {
  const int c = next_raw();
  // An end of file inside a line is first seen as the end of that record.
  if (c == end_of_file) return at_record_start_ ? end_of_file : end_of_record;
  if (c == '\n' || c == '\r') return end_of_record;
  return c;
}

void InputCursor::advance_beyond_ordinary_byte() {
  int c = next_raw();
  if (c == end_of_file) {
    // The end of a last line without a line feed.
    if (!at_record_start_) {
      at_record_start_ = true;
      ++record_number_;
    }
    return;
  }
  // A lone carriage return skips the rest of its line too.
  if (c == '\r') {
    // Everything from a carriage return up to and including the next line feed is skipped.
    while (c != end_of_file && c != '\n') {
      consume_raw();
      c = next_raw();
    }
  }
  if (c == '\n' || c == end_of_file) {
    if (c == '\n') consume_raw();
    at_record_start_ = true;
    ++record_number_;
    record_start_ = position();
    return;
  }
  consume_raw();
  at_record_start_ = false;
}

void InputCursor::skip_record() {
  for (;;) {
    const int c = peek();
    if (c == end_of_file) return;
    advance();
    if (c == end_of_record) return;
  }
}

bool InputCursor::no_unread_byte() {
  if (eof_flag_) return true;
  struct stat st;
  if (::fstat(fd_, &st) != 0) return true;
  return position() >= static_cast<std::int64_t>(st.st_size);
}

void InputCursor::fail(const char* code, std::string_view message) const {
  std::string text = "line " + std::to_string(record_number_) + ": ";
  text.append(message);
  io_failure(code, "READ", name_, text);
}

}  // namespace kest
