// The end of the trap handler for the runs of the fuzz targets: back to the resume point of the
// run going on in the thread that trapped.
#include "fp_trap_resume.hpp"

#include <unistd.h>

#include <csetjmp>

namespace kest::fuzz {

namespace {

// The resume point of the run going on in this thread, if any. A signal handler has no other way
// to find it than a variable it can reach.
thread_local sigjmp_buf* t_resume_point = nullptr;

}  // namespace

void resume_after_fp_trap() {
  // No run of a fuzz target going on: the process ends as main10's does.
  if (t_resume_point == nullptr) ::_exit(1);
  ::siglongjmp(*t_resume_point, 1);
}

bool returned_without_fp_trap(const std::function<void()>& run) {
  sigjmp_buf resume_point;
  sigjmp_buf* const outer = t_resume_point;
  // The signal mask is saved too: SIGFPE is blocked while its handler runs, and the jump out of
  // the handler must unblock it again.
  if (sigsetjmp(resume_point, 1) != 0) {
    t_resume_point = outer;
    return false;
  }
  t_resume_point = &resume_point;
  try {
    run();
  } catch (...) {
    t_resume_point = outer;
    throw;
  }
  t_resume_point = outer;
  return true;
}

}  // namespace kest::fuzz
