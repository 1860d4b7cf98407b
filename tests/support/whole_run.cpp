/*
 * Backs whole-run tests with two temporary folders per RunFolder: one the program runs in, and one
 * outside it that holds its captured standard output and error. Keeping the captures outside means
 * they never show up in files(). Tests write or copy inputs in, call run, and then inspect the
 * results; both folders are removed when the RunFolder is destroyed.
 */
#include "support/whole_run.hpp"

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kest::testing {

namespace fs = std::filesystem;

namespace {

fs::path make_temporary_folder(const char* prefix) {
  std::string pattern = (fs::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
  // mkdtemp fills in the XXXXXX of pattern in place, so pattern ends up naming the created folder.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace

// Each RunFolder gets two distinct folders, so captures from one run never mix with another's
// files.
RunFolder::RunFolder()
    : path_(make_temporary_folder("kest-run-")), capture_(make_temporary_folder("kest-capture-")) {}

RunFolder::~RunFolder() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
  fs::remove_all(capture_, ignored);
}

void RunFolder::write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
  out << bytes;
}

void RunFolder::copy_example(const std::string& example) const {
  for (const auto& entry : fs::directory_iterator(fs::path(KEST_EXAMPLES) / example)) {
    // overwrite_existing lets an example file replace a file of the same name that was already
    // written.
    fs::copy_file(entry.path(), path_ / entry.path().filename(), fs::copy_options::overwrite_existing);
  }
}

std::optional<std::string> RunFolder::read(const std::string& name) const {
  // nullopt, not an empty string, tells a missing file apart from an empty one.
  if (!fs::exists(path_ / name)) return std::nullopt;
  return slurp(path_ / name);
}

bool RunFolder::exists(const std::string& name) const { return fs::exists(path_ / name); }

std::map<std::string, std::string> RunFolder::files() const {
  std::map<std::string, std::string> all;
  for (const auto& entry : fs::directory_iterator(path_)) {
    all[entry.path().filename().string()] = slurp(entry.path());
  }
  return all;
}

RunResult RunFolder::run(const std::vector<std::string>& arguments, const std::string& program) const {
  const fs::path out = capture_ / "stdout", err = capture_ / "stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard input comes from /dev/null, so a program that reads it sees end of file instead of
  // waiting.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // O_TRUNC makes each run replace the previous run's captured bytes.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The child changes into the run folder, so relative file names the program opens resolve there.
  posix_spawn_file_actions_addchdir_np(&actions, path_.c_str());
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  // The file actions are released before any throw, so a failed start leaks nothing.
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start " + program);
  int status = 0;
  ::waitpid(pid, &status, 0);
  RunResult result;
  // A program killed by a signal reports 128 plus the signal number, as shells do: SIGKILL, number
  // 9, gives 137.
  result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.console = slurp(out);
  result.errors = slurp(err);
  return result;
}

void Inputs::write_to(const RunFolder& folder) const {
  folder.write("VoigtFtn.txt", voigt);
  folder.write("fsm.txt", fsm);
  folder.write("qdqd.txt", qdqd);
  folder.write("FDftn.txt", spectrum);
  // disc-line.dat is only written when a disc text is set.
  if (disc) folder.write("disc-line.dat", *disc);
}

}  // namespace kest::testing
