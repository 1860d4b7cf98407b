#pragma once
// Running read statements of the record layer outside a run: over bytes held in memory, with the
// run's floating-point traps, catching the end of the run that a failing statement causes.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "memory_file.hpp"

namespace kest::fuzz {

// Runs one read statement with the floating-point traps of the run enabled. Returns nothing when
// the statement returned, or the failure report it wrote to standard error when it ended the run
// (which must end with exit status 1).
std::optional<std::string> run_read_statement(const std::function<void()>& statement);

}  // namespace kest::fuzz
