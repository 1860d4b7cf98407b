/*
 * The shared ending of the companion commands. Each message becomes one printable line on standard
 * error, and each thrown exception is mapped to an exit status.
 */
#include "commands/command_main.hpp"

#include <cstdio>
#include <exception>
#include <new>

#include "errors/command_error.hpp"
#include "record_io/printable_text.hpp"
#include "record_io/run_failure.hpp"

namespace kest {

std::string message_line(std::string_view program, std::string_view message) {
  return std::string(program).append(": ").append(printable_line(message));
}

void say(std::string_view program, std::string_view message) {
  std::fprintf(stderr, "%s\n", message_line(program, message).c_str());
  std::fflush(stderr);
}

int run_command(std::string_view program, const std::function<int()>& body) {
  try {
    return body();
  } catch (const CommandError& e) {
    say(program, e.what());
    return exit_status_of(e.kind());
  } catch (const RunFailure& failure) {
    say(program, failure_line(failure));
    return exit_status_of(ErrorKind::input);
  } catch (const std::bad_alloc&) {
    say(program, "out of memory");
    return exit_status_of(ErrorKind::work);
  } catch (const std::exception& e) {
    say(program, e.what());
    return exit_status_of(ErrorKind::work);
  }
}

}  // namespace kest
