#pragma once
// A bad input file or argument of a companion command. Its text is the one line the command
// shows: the file or argument first, then the problem.
#include <stdexcept>

namespace kest {

struct InputError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace kest
