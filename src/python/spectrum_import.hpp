#pragma once
// A user's spectrum (FITS or text) read and selected as main10-import reads it, for Python: the
// samples main10 would get and what the reader found out on the way.
#include <pybind11/pybind11.h>

#include <optional>
#include <string>
#include <utility>

namespace kest::python {

// row, error_row: FITS rows counted from 1; columns: text columns (wavelength, flux[,
// uncertainty]) counted from 1; window: (W1, W2) in Å, both ends included; air: convert vacuum
// wavelengths to air; vacuum: the wavelengths are in vacuum. Throws ModuleError (InputError)
// when the file cannot be imported so.
pybind11::dict import_spectrum_dict(const std::string& path, std::optional<long> row, std::optional<long> error_row,
                                    const pybind11::object& columns,
                                    std::optional<std::pair<double, double>> window, bool air, bool vacuum);

}  // namespace kest::python
