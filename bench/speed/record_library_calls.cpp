// Records the library calls of the performance case and of the two profiles that speed_bench
// measures, and writes their arguments to a file: exp arguments, then erf arguments, of each
// piece in turn, each list preceded by its count. Built with the linker's --wrap=exp,--wrap=erf,
// so that every call the engine makes passes through library_calls.cpp; the timed runs of
// speed_bench are built without it. Usage: kest_record_library_calls CASE_FOLDER OUTPUT_FILE
#include <omp.h>

#include <cstdio>

#include "library_calls.hpp"
#include "measured_pieces.hpp"

namespace {

bool write_list(std::FILE* out, const std::vector<double>& values) {
  const std::uint64_t count = values.size();
  return std::fwrite(&count, sizeof count, 1, out) == 1 &&
         std::fwrite(values.data(), sizeof(double), values.size(), out) == values.size();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s CASE_FOLDER OUTPUT_FILE\n", argv[0]);
    return 2;
  }
  omp_set_num_threads(1);  // every call on this thread, where the recording lives
  const speed::PerformanceCase performance_case(argv[1]);
  speed::ProfilePieces profiles;
  speed::RecordedCalls calls[3];
  {
    const speed::Recording recording(calls[0]);
    performance_case.run();
  }
  {
    const speed::Recording recording(calls[1]);
    profiles.voigt();
  }
  {
    const speed::Recording recording(calls[2]);
    profiles.rotgauss();
  }
  std::FILE* out = std::fopen(argv[2], "wb");
  if (out == nullptr) return 1;
  bool written = true;
  for (const speed::RecordedCalls& c : calls) {
    written = written && write_list(out, c.exp_arguments) && write_list(out, c.erf_arguments);
  }
  return std::fclose(out) == 0 && written ? 0 : 1;
}
