#pragma once
// Whole-run tests: the real main10 started in a fresh temporary folder, with its files, console
// bytes, standard-error bytes and exit status compared with expected bytes.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/fsm_header.hpp"

namespace kest::testing {

// The console line of every stop of main10.
inline const std::string STOP_LINE = "Stop - Program terminated.\r\n";

struct RunResult {
  int exit_status = -1;
  std::string console;  // standard output, raw bytes
  std::string errors;   // standard error, raw bytes
};

class RunFolder {
 public:
  RunFolder();
  ~RunFolder();
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  void write(const std::string& name, const std::string& bytes) const;
  // Copies every file of a shipped example folder (examples/<name>) into the run folder.
  void copy_example(const std::string& example) const;
  std::optional<std::string> read(const std::string& name) const;
  bool exists(const std::string& name) const;
  // Names and bytes of every file in the folder.
  std::map<std::string, std::string> files() const;

  // Starts program (main10 by default) in the folder with the given arguments and waits.
  RunResult run(const std::vector<std::string>& arguments = {},
                const std::string& program = MAIN10_PATH) const;

 private:
  std::filesystem::path path_;
  std::filesystem::path capture_;  // console and error capture, outside the run folder
};

// The input files of a small valid run: one component-free fsm.txt header (disc mode "0"),
// VoigtFtn.txt, qdqd.txt and an FDftn.txt with the given sample lines.
struct Inputs {
  std::string voigt = "1\r\n0.1 10.0\r\n";
  std::string fsm = FsmHeader{}.text();
  std::string qdqd = "200.0\r\n100.0\r\n";
  std::string spectrum = "3 0 0\r\n6500.0 1.0\r\n6550.0 1.5\r\n6600.0 0.5\r\n";
  std::optional<std::string> disc;
  void write_to(const RunFolder& folder) const;
};

}  // namespace kest::testing
