/*
 * Starts main10 on the fixed run folder and returns its exit status.
 */
#include "commands/main10/main10.hpp"
#include "run_files/fixed_files.hpp"

int main() {
  kest::RecordContext context(kest::kest_folder);
  return kest::run_main10(context);
}
