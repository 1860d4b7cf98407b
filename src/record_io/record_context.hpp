#pragma once
// The state of one user of the record layer: the folder its fixed file names stand in, its
// units (each with its reading position and output buffer, made when the unit is first
// opened), and its console. main10's driver owns one for its run; each companion command and
// each test owns its own, and two contexts can be used in one process at once. Nothing of the
// record layer lives outside a context, except what the floating-point trap handler must find
// (fp_traps.hpp).
#include <array>
#include <memory>
#include <string>
#include <string_view>

namespace kest {

// Unit numbers are 0 to max_unit.
inline constexpr int max_unit = 99;

struct Unit;

struct ConsoleState {
  bool line_open = false;  // a record has been shown and its line not yet ended
  bool any_record_shown = false;
};

class RecordContext {
 public:
  // folder: put in front of every file name the context opens ("" for the current folder,
  // else ending in '/'; programs pass the fixed folder they were built for, kest_folder).
  // console_fd: where console records go (standard output by default).
  explicit RecordContext(std::string folder, int console_fd = 1);
  // Writes what the open units hold and closes them, ignoring every error.
  ~RecordContext();
  RecordContext(const RecordContext&) = delete;
  RecordContext& operator=(const RecordContext&) = delete;

  const std::string& folder() const { return folder_; }
  // The path of a fixed file name in the context's folder.
  std::string path_of(std::string_view name) const { return folder_ + std::string(name); }
  int console_fd() const { return console_fd_; }

  // The record layer's own access (src/record_io): the unit (made on first use; unit must be
  // within 0..max_unit) and the console's line state.
  Unit& unit(int number);
  Unit* unit_if_made(int number) const { return units_[static_cast<std::size_t>(number)].get(); }
  ConsoleState& console() { return console_; }

 private:
  std::string folder_;
  int console_fd_;
  std::array<std::unique_ptr<Unit>, max_unit + 1> units_;
  ConsoleState console_;
};

}  // namespace kest
