#include "record_io/list_layout.hpp"

#include <cstddef>
#include <cstring>

#include "record_io/number_text.hpp"

namespace kest {

namespace {

constexpr int integer_field = 11;
constexpr int real_field = 15;

// One record under assembly: the line-control blank, then at most record_room columns.
class RecordUnderAssembly {
 public:
  explicit RecordUnderAssembly(RecordSink& sink) : sink_(sink) { start(); }

  int room() const { return room_; }

  void put(char c) {
    chars_[static_cast<std::size_t>(length_++)] = c;
    --room_;
  }
  // The callers never put more than the room left: a number is put after the room test, a
  // text in parts of at most the room.
  void put(std::string_view text) {
    std::memcpy(chars_ + length_, text.data(), text.size());
    length_ += static_cast<int>(text.size());
    room_ -= static_cast<int>(text.size());
  }
  void put_blanks(int count) {
    if (count <= 0) return;
    std::memset(chars_ + length_, ' ', static_cast<std::size_t>(count));
    length_ += count;
    room_ -= count;
  }

  // Hands the record to the sink and starts the next one with its line-control blank.
  void end_and_start_next() {
    hand_over();
    start();
  }
  void hand_over() {
    sink_.record(std::string_view(chars_, static_cast<std::size_t>(length_)));
  }

 private:
  void start() {
    chars_[0] = ' ';
    length_ = 1;
    room_ = record_room;
  }

  RecordSink& sink_;
  char chars_[1 + record_room];
  int length_ = 0;
  int room_ = 0;
};

// Writes a number: its separating blank when it follows a number, then its field with the
// text at the right end. One that does not fit opens the next record, where the record's own
// blank stands for the separating blank.
void lay_out_number(RecordUnderAssembly& record, std::string_view text, int field,
                    bool after_number) {
  const int width = field + (after_number ? 1 : 0);
  if (width < record.room()) {
    if (after_number) record.put(' ');
  } else {
    record.end_and_start_next();
  }
  record.put_blanks(field - static_cast<int>(text.size()));
  record.put(text);
}

// Writes a text unchanged; what does not fit fills the room and goes on in the next record.
void lay_out_text(RecordUnderAssembly& record, std::string_view text) {
  while (static_cast<int>(text.size()) >= record.room()) {
    const std::size_t part = static_cast<std::size_t>(record.room());
    record.put(text.substr(0, part));
    text.remove_prefix(part);
    record.end_and_start_next();
  }
  record.put(text);
}

}  // namespace

void lay_out_records(std::span<const WriteItem> items, RecordSink& sink) {
  RecordUnderAssembly record(sink);
  bool after_number = false;
  for (const WriteItem& item : items) {
    char number[real_text_max];
    switch (item.type) {
      case WriteItem::Type::INTEGER: {
        const int length = write_integer_text(item.integer, number);
        lay_out_number(record, std::string_view(number, static_cast<std::size_t>(length)),
                       integer_field, after_number);
        after_number = true;
        break;
      }
      case WriteItem::Type::REAL: {
        const int length = write_real_text(item.real, number);
        lay_out_number(record, std::string_view(number, static_cast<std::size_t>(length)),
                       real_field, after_number);
        after_number = true;
        break;
      }
      case WriteItem::Type::text:
        lay_out_text(record, item.text);
        after_number = false;
        break;
    }
  }
  record.hand_over();
}

}  // namespace kest
