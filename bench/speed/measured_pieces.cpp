#include "measured_pieces.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "commands/main10/main10.hpp"
#include "engine/profiles/profiles.hpp"

namespace speed {

namespace fs = std::filesystem;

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
    X_[i] = XC + 0.01f * (static_cast<float>(i) - static_cast<float>(PROFILE_SAMPLES / 2));
  }
}

void ProfilePieces::voigt() { kest::VOIGT_PROFILE(50.0f, 0.5f, X_, XC, PROF_); }
void ProfilePieces::rotgauss() { kest::ROTGAUSS_PROFILE(50.0f, 0.05f, X_, XC, PROF_); }

}  // namespace speed
