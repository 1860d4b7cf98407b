/*
 * Runs a performance case either as a spawned main10 process or in process. A PerformanceCase
 * first copies five input files into a fresh temporary folder and removes it on destruction.
 * ProfilePieces holds a 10000-sample grid and one buffer that voigt and rotgauss each overwrite.
 * Any failure ends the whole process with status 1.
 */
#include "measured_pieces.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "commands/main10/main10.hpp"
#include "engine/profiles/profiles.hpp"

extern char** environ;

namespace speed {

namespace fs = std::filesystem;

PerformanceCase::ProcessTimes PerformanceCase::run_process(const std::string& main10, int threads) const {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder_.c_str());
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e) {
    // Any inherited OMP_NUM_THREADS is dropped, so the one pushed next is the only one the child
    // sees.
    if (std::string(*e).rfind("OMP_NUM_THREADS=", 0) != 0) environment.emplace_back(*e);
  }
  environment.push_back("OMP_NUM_THREADS=" + std::to_string(threads));
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  char* argv[] = {const_cast<char*>(main10.c_str()), nullptr};
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  int status = 1;
  rusage usage{};
  // The check short-circuits: wait4 runs only if the spawn succeeded, and any nonzero wait status,
  // from an exit code or a signal, counts as failure.
  if (::posix_spawn(&pid, argv[0], &actions, nullptr, argv, envp.data()) != 0 || ::wait4(pid, &status, 0, &usage) < 0 ||
      status != 0) {
    std::fprintf(stderr, "main10 could not run the performance case\n");
    std::exit(1);
  }
  posix_spawn_file_actions_destroy(&actions);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const auto seconds = [](const timeval& t) { return double(t.tv_sec) + 1e-6 * double(t.tv_usec); };
  // CPU time is the child's user plus system time from wait4; for example, 1 s and 500000 us give
  // 1.5 s.
  return {wall, seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}

PerformanceCase::PerformanceCase(const fs::path& case_folder) {
  std::string pattern = (fs::temp_directory_path() / "kest-speed-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) std::exit(1);
  folder_ = pattern;
  for (const char* name : {"fsm.txt", "FDftn.txt", "qdqd.txt", "VoigtFtn.txt", "disc-line.dat"}) {
    fs::copy_file(case_folder / name, folder_ / name);
  }
}

PerformanceCase::~PerformanceCase() { fs::remove_all(folder_); }

void PerformanceCase::run() const {
  const fs::path before = fs::current_path();
  fs::current_path(folder_);
  // The console is kept as a duplicate descriptor so stdout can be restored after the run.
  const int console = ::dup(STDOUT_FILENO);
  const int null = ::open("/dev/null", O_WRONLY);
  ::dup2(null, STDOUT_FILENO);
  kest::RecordContext context("");
  const int status = kest::run_main10(context);
  ::dup2(console, STDOUT_FILENO);
  ::close(null);
  ::close(console);
  fs::current_path(before);
  if (status != 0) {
    std::fprintf(stderr, "the performance case ended with status %d\n", status);
    std::exit(1);
  }
}

namespace {
constexpr std::size_t PROFILE_SAMPLES = 10000;
constexpr float XC = 5000.0f;
}  // namespace

ProfilePieces::ProfilePieces() : X_(PROFILE_SAMPLES), PROF_(PROFILE_SAMPLES) {
  for (std::size_t i = 0; i < X_.size(); ++i) {
    // Sample i lies at XC + 0.01 (i - 5000), so the grid runs from 4950 to 5049.99, with XC at i =
    // 5000.
    X_[i] = XC + 0.01f * (static_cast<float>(i) - static_cast<float>(PROFILE_SAMPLES / 2));
  }
}

void ProfilePieces::voigt() { kest::VOIGT_PROFILE(50.0f, 0.5f, X_, XC, PROF_); }
void ProfilePieces::rotgauss() { kest::ROTGAUSS_PROFILE(50.0f, 0.05f, X_, XC, PROF_); }

}  // namespace speed
