#pragma once
// Texts between main10's files and Python: bytes as they stand in a file become a Python str by
// UTF-8 with surrogate escapes, and come back as the same bytes.
#include <pybind11/pybind11.h>

#include <string>
#include <string_view>

namespace kest::python {

pybind11::str python_text(std::string_view bytes);
std::string bytes_of(const pybind11::handle& text);

}  // namespace kest::python
