#include "inputs/result_files/record_reads.hpp"

#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <unistd.h>

#include "inputs/result_files/input_error.hpp"
#include "record_io/record_io.hpp"

namespace kest {

namespace {

// Standard error redirected to an anonymous temporary file while it lives. When the file cannot
// be made, standard error stays as it is and nothing is captured.
class StandardErrorCapture {
 public:
  StandardErrorCapture() : file_(std::tmpfile()) {
    if (file_ == nullptr) return;
    saved_ = ::dup(STDERR_FILENO);
    if (saved_ < 0 || ::dup2(::fileno(file_), STDERR_FILENO) < 0) restore();
  }
  ~StandardErrorCapture() {
    restore();
    if (file_ != nullptr) std::fclose(file_);
  }
  StandardErrorCapture(const StandardErrorCapture&) = delete;
  StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

  // Puts standard error back and returns what was written to it.
  std::string finish() {
    restore();
    std::string text;
    if (file_ == nullptr) return text;
    std::rewind(file_);
    char buffer[512];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file_)) > 0;) text.append(buffer, n);
    return text;
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    saved_ = -1;
  }
  std::FILE* file_;
  int saved_ = -1;
};

// The text between the first occurrence of open (after from) and the next occurrence of close.
std::string_view between(std::string_view text, std::string_view open, std::string_view close,
                         std::size_t& from) {
  const std::size_t start = text.find(open, from);
  if (start == std::string_view::npos) return {};
  const std::size_t begin = start + open.size();
  const std::size_t end = std::min(text.find(close, begin), text.size());
  from = end;
  return text.substr(begin, end - begin);
}

// A failure report reads "\r\nrun-time error CODE: STATEMENT(FILE)\r\n- MESSAGE\r\n".
RecordFailure parse_failure_report(std::string_view report) {
  std::size_t at = 0;
  RecordFailure failure;
  failure.code = between(report, "run-time error ", ":", at);
  failure.file = between(report, "(", ")\r\n", at);
  failure.message = between(report, "\r\n- ", "\r\n", at);
  if (failure.message.empty()) failure.message = "the file cannot be read";
  return failure;
}

}  // namespace

std::optional<RecordFailure> run_record_reads(const std::function<void()>& reads) {
  START_RECORD_LAYER();
  StandardErrorCapture capture;
  try {
    reads();
  } catch (const RunEnded&) {
    return parse_failure_report(capture.finish());
  }
  START_RECORD_LAYER();
  return std::nullopt;
}

void require_input_file(const std::string& name, const std::string& missing_hint) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::file_status status = fs::status(name, error);
  if (status.type() == fs::file_type::not_found) {
    throw InputError(name + ": no such file" + missing_hint);
  }
  if (error) throw InputError(name + ": " + error.message());
  if (!fs::is_regular_file(status)) throw InputError(name + ": not a regular file");
  if (fs::file_size(name, error) == 0 && !error) throw InputError(name + ": the file is empty");
}

}  // namespace kest
