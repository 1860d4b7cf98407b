#pragma once
// A fixed buffer of bytes on their way to a file or the console: bytes are appended, and each
// time the buffer is full its bytes are handed on and it starts empty again.
#include <cstddef>
#include <cstring>
#include <string_view>

namespace kest {

template <std::size_t N>
class OutputBuffer {
 public:
  // Appends bytes; hand_on() is called whenever the buffer fills, and must take pending() and
  // clear() it.
  template <class HandOn>
  void append(std::string_view bytes, HandOn&& hand_on) {
    while (!bytes.empty()) {
      const std::size_t n = bytes.size() < N - fill_ ? bytes.size() : N - fill_;
      std::memcpy(bytes_ + fill_, bytes.data(), n);
      fill_ += n;
      bytes.remove_prefix(n);
      if (fill_ == N) hand_on();
    }
  }
  std::string_view pending() const { return {bytes_, fill_}; }
  void clear() { fill_ = 0; }

 private:
  char bytes_[N];
  std::size_t fill_ = 0;
};

}  // namespace kest
