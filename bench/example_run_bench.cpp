// The whole shipped example run (read, compute, write all results), in-process, in a temporary
// copy of the example folder, with the console sent to /dev/null.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

#include "commands/main10/main10.hpp"

namespace {

void BM_ExampleRun(benchmark::State& state) {
  namespace fs = std::filesystem;
  std::string folder = (fs::temp_directory_path() / "kest-bench-XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  for (const auto& entry : fs::directory_iterator(fs::path(KEST_EXAMPLES) / "halpha")) {
    fs::copy_file(entry.path(), fs::path(folder) / entry.path().filename());
  }
  const fs::path before = fs::current_path();
  fs::current_path(folder);
  const int console = ::dup(STDOUT_FILENO);
  const int null = ::open("/dev/null", O_WRONLY);
  ::dup2(null, STDOUT_FILENO);
  int status = 0;
  for (auto _ : state) {
    kest::RecordContext context("");
    status |= kest::run_main10(context);
  }
  ::dup2(console, STDOUT_FILENO);
  ::close(null);
  ::close(console);
  fs::current_path(before);
  fs::remove_all(folder);
  if (status != 0) state.SkipWithError("the example run failed");
}
BENCHMARK(BM_ExampleRun)->Unit(benchmark::kMillisecond);

}  // namespace
