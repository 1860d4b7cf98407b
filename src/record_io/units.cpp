// Units: connecting files to unit numbers, reading and writing statements on them.
#include <cerrno>
#include <memory>
#include <string>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <span>
#include <sys/stat.h>
#include <unistd.h>

#include "record_io/list_layout.hpp"
#include "record_io/list_reader.hpp"
#include "record_io/raw_output.hpp"
#include "record_io/record_io.hpp"
#include "record_io/unit_state.hpp"

namespace kest {

// The unit array starts with every slot empty; unit() makes each Unit on first use.
RecordContext::RecordContext(std::string folder, int console_fd)
    : folder_(std::move(folder)), console_fd_(console_fd) {}

// Uses the quiet close because a destructor that throws would terminate the process, for example
// while unwinding after RunEnded.
RecordContext::~RecordContext() { close_units_quietly(*this); }

// Precondition: number is within 0..max_unit. Nothing is checked here, so callers such as
// connected_unit and unit_for_opening test the range first.
Unit& RecordContext::unit(int number) {
  std::unique_ptr<Unit>& u = units_[static_cast<std::size_t>(number)];
  if (!u) u = std::make_unique<Unit>();
  return *u;
}

namespace {

struct OpenFailure {
  const char* code;
  const char* reason;
};

// Maps an errno from open to a failure code and a reason; any error not listed falls to the
// general F6419.
OpenFailure open_failure_for(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR: return {"F6416", "the folder does not exist"};
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
    case EBUSY: return {"F6414", "no access to the file or its folder"};
    case EEXIST: return {"F6415", "the file came into existence while it was being created"};
    case EMFILE:
    case ENFILE: return {"F6417", "too many open files"};
    case ENAMETOOLONG:
    case EINVAL:
    case EISDIR:
    case ELOOP: return {"F6412", "the name is not a valid file name"};
    default: return {"F6419", "the file cannot be opened or created"};
  }
}

// The message joins the reason with strerror's text, so EMFILE gives F6417 with "too many open
// files (" followed by the system's wording.
[[noreturn]] void fail_open(std::string_view name, int error) {
  const OpenFailure f = open_failure_for(error);
  char message[256];
  std::snprintf(message, sizeof message, "%s (%s)", f.reason, std::strerror(error));
  io_failure(f.code, "OPEN", name, message);
}

[[noreturn]] void fail_write(const Unit& u, int error) {
  const bool no_access = error == EBADF || error == EACCES || error == EPERM || error == EINVAL ||
                         error == EROFS;
  const bool full = error == ENOSPC || error == EDQUOT || error == EFBIG;
  // The read-only errors are tested before the disk-full ones, and every other error is F6420.
  const char* code = no_access ? "F6421" : full ? "F6422" : "F6420";
  char message[256];
  std::snprintf(message, sizeof message, "%s (%s)",
                no_access ? "the file cannot be written: it is read-only"
                : full    ? "the file cannot be written: the disk is full"
                          : "the file cannot be written",
                std::strerror(error));
  io_failure(code, "WRITE", u.name, message);
}

// A statement on a unit number that is out of range or not connected: a program error.
[[noreturn]] void fail_unit(int unit, const char* statement, const char* why) {
  char name[32];
  std::snprintf(name, sizeof name, "unit %d", unit);
  io_failure("F6404", statement, name, why);
}

Unit& connected_unit(RecordContext& context, int unit, const char* statement) {
  // unit_if_made is tested before unit(), so a statement on a number that was never opened fails
  // without making a Unit for it.
  if (unit < 0 || unit > max_unit || context.unit_if_made(unit) == nullptr || !context.unit(unit).connected) {
    fail_unit(unit, statement, "the unit is not connected to a file");
  }
  return context.unit(unit);
}

void flush_output(Unit& u) {
  if (u.output.pending().empty()) return;
  // The buffer is cleared before a failure is thrown, so a later close of the unit does not write
  // the same bytes again.
  const int error = write_all(u.fd, u.output.pending());
  u.output.clear();
  if (error != 0) fail_write(u, error);
}

// The first write on a file that existed cuts it at the reading position.
void start_writing(Unit& u) {
  u.writing = true;
  // A file created by this open is already empty, so only a file that existed needs cutting.
  if (u.created) return;
  // Example: an existing file of 100 bytes with 40 read so far is cut to 40 bytes and written from
  // offset 40, keeping the records read before the write.
  const off_t cut = static_cast<off_t>(u.input.position());
  struct stat st;
  // Only regular files are truncated; for a pipe or device the cut is skipped, and the ESPIPE that
  // lseek returns on such a file is ignored below.
  if (::fstat(u.fd, &st) == 0 && S_ISREG(st.st_mode)) {
    if (::ftruncate(u.fd, cut) != 0) fail_write(u, errno);
  }
  if (::lseek(u.fd, cut, SEEK_SET) < 0 && errno != ESPIPE) fail_write(u, errno);
}

void append_output(Unit& u, std::string_view bytes) {
  // The lambda lets the buffer empty itself into the unit's file through flush_output, whose
  // failure throws out of the statement.
  u.output.append(bytes, [&] { flush_output(u); });
}

// Every record written to a file ends with CR LF.
constexpr std::string_view file_record_end = "\r\n";

class UnitSink final : public RecordSink {
 public:
  explicit UnitSink(Unit& u) : unit_(u) {}
  // The record text and its CR LF are appended separately, so a flush may fall between them.
  void record(std::string_view text) override {
    append_output(unit_, text);
    append_output(unit_, file_record_end);
  }

 private:
  Unit& unit_;
};

// Collects the same bytes that UnitSink would add to a file, for file_record_bytes.
class BytesSink final : public RecordSink {
 public:
  void record(std::string_view text) override {
    bytes.append(text);
    bytes.append(file_record_end);
  }
  std::string bytes;
};

// Console records: the first character of each record is line control. A record's blank ends
// an open line with CR LF; the rest of the record is shown and its line left open.
class ConsoleSink final : public RecordSink {
 public:
  explicit ConsoleSink(RecordContext& context) : context_(context) {}
  // Example: records " A" then " B" show A, then CR LF and B, leaving the line open. An empty
  // record shows nothing but still marks the line open.
  void record(std::string_view text) override {
    ConsoleState& console = context_.console();
    if (console.line_open) add("\r\n");
    if (!text.empty()) add(text.substr(1));
    console.line_open = true;
    console.any_record_shown = true;
  }
  // WRITE_LIST calls this after the last record, so the statement's bytes reach the console before
  // it returns.
  void finish() { flush(); }

 private:
  void add(std::string_view bytes) { bytes_.append(bytes, [&] { flush(); }); }
  void flush() {
    // Console write errors are ignored: unlike a unit, the console never fails a statement.
    write_all(context_.console_fd(), bytes_.pending());
    bytes_.clear();
  }
  RecordContext& context_;
  OutputBuffer<512> bytes_;
};

// Disconnects the unit from any earlier file and takes the name in the context's folder,
// without its blanks.
Unit& unit_for_opening(RecordContext& context, int unit, std::string_view file_name) {
  // The folder is put in front after trimming, so "  a.txt " in folder "run/" becomes "run/a.txt".
  const std::string name = context.path_of(trim_blanks(file_name));
  if (unit < 0 || unit > max_unit) fail_unit(unit, "OPEN", "the unit number is out of range");
  Unit& u = context.unit(unit);
  // Reopening a connected unit first closes its old file through CLOSE_UNIT, which writes its
  // buffer and may throw.
  if (u.connected) CLOSE_UNIT(context, unit);
  // The size limit keeps room for the terminating NUL copied below, and an embedded NUL would cut
  // the name short at open. The trimmed name is tested rather than the path, because the path of a
  // blank name is the folder itself.
  if (trim_blanks(file_name).empty() || name.size() >= file_name_bytes || name.find('\0') != std::string::npos) {
    io_failure("F6412", "OPEN", name, "the name is not a valid file name");
  }
  std::memcpy(u.name, name.data(), name.size());
  u.name[name.size()] = '\0';
  return u;
}

// Resets every per-connection flag, so nothing left from an earlier file on the same unit carries
// over; the input cursor is given the new descriptor and name.
void connect(Unit& u, int fd, bool created, bool read_only) {
  u.connected = true;
  u.fd = fd;
  u.created = created;
  u.writing = false;
  u.read_only = read_only;
  u.output.clear();
  u.input.attach(fd, u.name);
}

}  // namespace

void OPEN_UNIT(RecordContext& context, int unit, std::string_view file_name) {
  Unit& u = unit_for_opening(context, unit, file_name);
  const std::string_view name = u.name;

  bool created = false;
  int fd = ::open(u.name, O_RDWR | O_CLOEXEC);
  // The first error is kept for the report, because the read-only and write-only retries below
  // only widen what can be opened.
  int first_error = fd < 0 ? errno : 0;
  if (fd < 0 && first_error == ENOENT) {
    // With O_EXCL, a file that appears between the two opens fails with EEXIST (F6415) instead of
    // being taken as new and never cut.
    fd = ::open(u.name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) fail_open(name, errno);
    created = true;
  }
  if (fd < 0) fd = ::open(u.name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) fd = ::open(u.name, O_WRONLY | O_CLOEXEC);
  if (fd < 0) fail_open(name, first_error);
  struct stat st;
  // Opening a directory read-only can succeed, so a directory is checked here and reported as
  // EISDIR (F6412).
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    fail_open(name, EISDIR);
  }
  connect(u, fd, created, false);
}

void open_unit_existing(RecordContext& context, int unit, std::string_view file_name) {
  Unit& u = unit_for_opening(context, unit, file_name);
  const std::string_view name = u.name;
  // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; anything that is not a regular
  // file is then refused.
  const int fd = ::open(u.name, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    // A missing file gets its own message instead of the folder wording of open_failure_for.
    if (errno == ENOENT) io_failure("F6416", "OPEN", name, "no such file");
    fail_open(name, errno);
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    io_failure("F6412", "OPEN", name, "not a plain file");
  }
  connect(u, fd, false, true);
}

void CLOSE_UNIT(RecordContext& context, int unit) {
  // Closing a unit that is out of range, was never made or is not connected does nothing.
  if (unit < 0 || unit > max_unit || context.unit_if_made(unit) == nullptr) return;
  Unit& u = context.unit(unit);
  if (!u.connected) return;
  flush_output(u);
  // The unit is marked disconnected before close, so a failed close does not leave it holding the
  // descriptor.
  u.connected = false;
  // EINTR is taken as closed, since retrying close after EINTR could close a descriptor that was
  // already reused.
  if (::close(u.fd) != 0 && errno != EINTR) {
    char message[160];
    std::snprintf(message, sizeof message, "the file cannot be closed (%s)", std::strerror(errno));
    io_failure("F6425", "CLOSE", u.name, message);
  }
}

// A unit that is not connected is reported as a failed EOF statement.
bool AT_END(RecordContext& context, int unit) { return connected_unit(context, unit, "EOF").input.no_unread_byte(); }

void READ_LIST(RecordContext& context, int unit, std::initializer_list<ReadItem> items) {
  read_list_items(connected_unit(context, unit, "READ").input, std::span(items.begin(), items.size()));
}

std::int32_t read_list_with_spans(RecordContext& context, int unit, std::span<const ReadItem> items,
                                  std::span<ValueSpan> spans, std::span<const ReadItem> tail, std::string* rest) {
  return read_list_items(connected_unit(context, unit, "READ").input, items, spans, tail, rest);
}

void READ_TEXT80(RecordContext& context, int unit, Line80& line) {
  read_text80(connected_unit(context, unit, "READ").input, line);
}

void WRITE_LIST(RecordContext& context, int unit, std::initializer_list<WriteItem> items) {
  WRITE_LIST(context, unit, std::span<const WriteItem>(items.begin(), items.size()));
}

void WRITE_LIST(RecordContext& context, int unit, std::span<const WriteItem> list) {
  // Console output goes through a local sink and never touches a unit, so it needs no OPEN.
  if (unit == console_unit) {
    ConsoleSink sink(context);
    lay_out_records(list, sink);
    sink.finish();
    return;
  }
  Unit& u = connected_unit(context, unit, "WRITE");
  // EBADF steers fail_write to the read-only code F6421.
  if (u.read_only) fail_write(u, EBADF);
  // Only the first write of a connection cuts the file; later writes only add to the buffer.
  if (!u.writing) start_writing(u);
  UnitSink sink(u);
  lay_out_records(list, sink);
}

std::string file_record_bytes(std::span<const WriteItem> list) {
  BytesSink sink;
  lay_out_records(list, sink);
  return std::move(sink.bytes);
}

// Uses only write and close and never throws, so the destructor and the failure report can rely on
// it; every error is dropped.
void close_units_quietly(RecordContext& context) {
  for (int number = 0; number <= max_unit; ++number) {
    Unit* made = context.unit_if_made(number);
    if (made == nullptr || !made->connected) continue;
    Unit& u = *made;
    write_all(u.fd, u.output.pending());
    u.output.clear();
    ::close(u.fd);
    u.connected = false;
  }
}

void close_all_units(RecordContext& context) {
  // CLOSE_UNIT throws at the first unit that fails, leaving the later units connected until a
  // quiet close.
  for (int unit = 0; unit <= max_unit; ++unit) CLOSE_UNIT(context, unit);
}

}  // namespace kest
