/*
 * Converts between file bytes and Python str by UTF-8 with surrogateescape, so every byte sequence
 * survives the round trip: a lone 0xFF byte becomes U+DCFF and encodes back to 0xFF.
 */
#include "python/python_text.hpp"

namespace py = pybind11;

namespace kest::python {

py::str python_text(std::string_view bytes) {
  PyObject* text = PyUnicode_DecodeUTF8(bytes.data(), static_cast<Py_ssize_t>(bytes.size()), "surrogateescape");
  if (text == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(text);
}

std::string bytes_of(const py::handle& text) {
  // Anything but a str raises TypeError.
  if (!PyUnicode_Check(text.ptr())) throw py::type_error("a str is needed");
  PyObject* encoded = PyUnicode_AsEncodedString(text.ptr(), "utf-8", "surrogateescape");
  if (encoded == nullptr) throw py::error_already_set();
  const py::bytes bytes = py::reinterpret_steal<py::bytes>(encoded);
  return std::string(bytes);
}

}  // namespace kest::python
