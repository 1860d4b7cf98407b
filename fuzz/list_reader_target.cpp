// The list-directed reader and the 80-character read on arbitrary bytes.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_targets.hpp"
#include "invariants.hpp"
#include "read_statement.hpp"
#include "engine/fixed_text.hpp"
#include "record_io/input_cursor.hpp"
#include "record_io/list_reader.hpp"

namespace kest::fuzz {

namespace {

constexpr const char* FILE_NAME = "fuzz.txt";
// A cycle of up to 16 statements of up to 16 items each: room for the longest statement of the
// system (a component record of 13 items) and for the whole header of fsm.txt (11 statements).
constexpr std::size_t MAX_STATEMENTS = 16;
constexpr std::size_t MAX_ITEMS = 16;
// One statement byte: 0 to MAX_ITEMS items, or one more for an 80-character text read.
constexpr unsigned TEXT80_STATEMENT = MAX_ITEMS + 1;
constexpr unsigned STATEMENT_CHOICES = MAX_ITEMS + 2;

enum class ItemType : std::uint8_t { INTEGER, integer16, REAL, double_precision, TEXT1, COUNT };

struct Statement {
  bool text80 = false;
  std::size_t items = 0;
  ItemType types[MAX_ITEMS] = {};
};

// Takes the statements from the first bytes; false when the input ends before they do.
bool take_statements(std::string_view& input, std::vector<Statement>& statements) {
  if (input.empty()) return false;
  const std::size_t count = 1 + static_cast<unsigned char>(input[0]) % MAX_STATEMENTS;
  input.remove_prefix(1);
  for (std::size_t s = 0; s < count; ++s) {
    if (input.empty()) return false;
    const unsigned choice = static_cast<unsigned char>(input[0]) % STATEMENT_CHOICES;
    input.remove_prefix(1);
    Statement statement;
    statement.text80 = choice == TEXT80_STATEMENT;
    statement.items = statement.text80 ? 0 : choice;
    for (std::size_t i = 0; i < statement.items; ++i) {
      if (input.empty()) return false;
      statement.types[i] = static_cast<ItemType>(static_cast<unsigned char>(input[0]) %
                                                 static_cast<unsigned>(ItemType::COUNT));
      input.remove_prefix(1);
    }
    statements.push_back(statement);
  }
  return true;
}

// The variables of one statement, one of each type per item position.
struct Variables {
  std::int32_t integer[MAX_ITEMS] = {};
  std::int16_t integer16[MAX_ITEMS] = {};
  float real[MAX_ITEMS] = {};
  double real_double[MAX_ITEMS] = {};
  Code text1[MAX_ITEMS];
  Line80 line;

  std::vector<ReadItem> items_of(const Statement& statement) {
    std::vector<ReadItem> items;
    for (std::size_t i = 0; i < statement.items; ++i) {
      switch (statement.types[i]) {
        case ItemType::INTEGER: items.emplace_back(integer[i]); break;
        case ItemType::integer16: items.emplace_back(integer16[i]); break;
        case ItemType::REAL: items.emplace_back(real[i]); break;
        case ItemType::double_precision: items.emplace_back(real_double[i]); break;
        case ItemType::TEXT1:
        case ItemType::COUNT: items.emplace_back(text1[i]); break;
      }
    }
    return items;
  }
};

// What every statement that returns leaves behind: numbers that a run may compute with, and the
// reading position at the start of a record, further on than before.
void check_after_statement(const Variables& v, const Statement& statement, std::string_view file,
                           std::int64_t before, std::int64_t after) {
  for (std::size_t i = 0; i < statement.items; ++i) {
    if (statement.types[i] == ItemType::REAL) {
      check(std::isfinite(v.real[i]) && std::fabs(v.real[i]) <= FLT_MAX, "a REAL item holds a finite REAL");
    }
    if (statement.types[i] == ItemType::double_precision) {
      check(std::isfinite(v.real_double[i]), "a double item holds a finite double");
    }
  }
  check(after > before, "a statement that returns has read at least one byte");
  check(after <= static_cast<std::int64_t>(file.size()), "the position stays within the file");
  check(after == static_cast<std::int64_t>(file.size()) || file[static_cast<std::size_t>(after) - 1] == '\n',
        "the next statement starts at the beginning of a record");
}

}  // namespace

void list_reader_target(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<Statement> statements;
  if (!take_statements(input, statements)) return;

  const MemoryFile file(input);
  InputCursor cursor;
  cursor.attach(file.fd(), FILE_NAME);
  Variables variables;
  // The statements run in turn until one ends the run: each reads at least one byte, so the end
  // of the file comes.
  for (std::size_t n = 0;; ++n) {
    const Statement& statement = statements[n % statements.size()];
    const std::vector<ReadItem> items = variables.items_of(statement);
    const std::int64_t before = cursor.position();
    // The end test of the component loop: true exactly when no unread byte is left.
    const bool at_end = cursor.no_unread_byte();
    check(at_end == (before >= static_cast<std::int64_t>(input.size())),
          "the end test is true exactly when no unread byte is left");
    const std::optional<std::string> report = run_read_statement([&] {
      if (statement.text80) {
        read_text80(cursor, variables.line);
      } else {
        read_list_items(cursor, items);
      }
    });
    if (report) {
      const std::string_view code = check_read_failure_report(*report, FILE_NAME);
      check(!at_end || code == "F6501", "a statement after the end test found the end fails with F6501",
            *report);
      return;
    }
    check(!at_end, "no statement returns after the end test found the end of the file");
    check_after_statement(variables, statement, input, before, cursor.position());
  }
}

}  // namespace kest::fuzz
