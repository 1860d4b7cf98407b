#include <fitsio.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "catalogue/catalogue_files.hpp"

namespace kest::catalogue {

namespace {

// A FITS file is made of blocks of 2880 bytes (36 cards of 80 characters).
constexpr LONGLONG fits_block = 2880;
// CFITSIO grows its memory file by this much at a time: ten blocks.
constexpr std::size_t memory_step = 10 * fits_block;
// The value that stands for "no value" in the integer column dof (TNULLn): no fit has negative
// degrees of freedom.
constexpr LONGLONG no_integer = -1;

// A FITS header and a table's character columns hold ASCII text: every other byte becomes '?'.
std::string ascii(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) c = '?';
  }
  return out;
}

class MemoryFits {
 public:
  // CFITSIO allocates the memory itself: a buffer handed to it would be read as a file already
  // begun.
  MemoryFits() {
    fits_create_memfile(&file_, &buffer_, &size_, memory_step, std::realloc, &status_);
    check("cannot create the FITS file in memory");
  }
  ~MemoryFits() {
    if (file_ != nullptr) {
      int ignored = 0;
      fits_close_file(file_, &ignored);
    }
    std::free(buffer_);
  }
  MemoryFits(const MemoryFits&) = delete;
  MemoryFits& operator=(const MemoryFits&) = delete;

  fitsfile* file() { return file_; }
  int* status() { return &status_; }

  // Throws with CFITSIO's message when a call since the last check failed.
  void check(const std::string& what) {
    if (status_ == 0) return;
    char message[FLEN_STATUS] = "";
    fits_get_errstatus(status_, message);
    fits_clear_errmsg();
    throw std::runtime_error("CFITSIO: " + what + ": " + message);
  }

  // Closes the file and gives its bytes: every block up to the end of the current (last) HDU's
  // data. The memory beyond is what CFITSIO allocated ahead, not part of the file.
  std::string close() {
    LONGLONG header_start = 0, data_start = 0, data_end = 0;
    fits_get_hduaddrll(file_, &header_start, &data_start, &data_end, &status_);
    check("cannot find the end of the FITS file");
    const std::size_t end = static_cast<std::size_t>((data_end + fits_block - 1) / fits_block * fits_block);
    fits_close_file(file_, &status_);
    file_ = nullptr;
    check("cannot close the FITS file");
    if (end > size_) throw std::runtime_error("CFITSIO: the FITS file ends beyond its memory");
    return std::string(static_cast<const char*>(buffer_), end);
  }

 private:
  void* buffer_ = nullptr;
  std::size_t size_ = 0;
  fitsfile* file_ = nullptr;
  int status_ = 0;
};

std::string keyword(const char* stem, std::size_t column) { return stem + std::to_string(column + 1); }

void write_text_column(MemoryFits& fits, int number, const std::vector<std::string>& values) {
  std::vector<char*> pointers;
  pointers.reserve(values.size());
  for (const std::string& v : values) pointers.push_back(const_cast<char*>(v.c_str()));
  fits_write_col(fits.file(), TSTRING, number, 1, 1, static_cast<LONGLONG>(pointers.size()), pointers.data(),
                 fits.status());
}

std::string text_of(const CatalogueColumn& column, const CatalogueRow& row) {
  switch (column.source) {
    case ColumnSource::file: return ascii(row.file);
    case ColumnSource::object: return ascii(row.object);
    case ColumnSource::status: return ascii(row.status);
    case ColumnSource::reason: return ascii(row.reason);
    case ColumnSource::degrees_of_freedom:
    case ColumnSource::warnings:
    case ColumnSource::number: break;
  }
  return "";
}

bool is_text(ColumnSource source) {
  switch (source) {
    case ColumnSource::file:
    case ColumnSource::object:
    case ColumnSource::status:
    case ColumnSource::reason: return true;
    case ColumnSource::degrees_of_freedom:
    case ColumnSource::warnings:
    case ColumnSource::number: return false;
  }
  return false;
}

}  // namespace

std::string catalogue_fits(const CatalogueTable& table, const std::vector<HistoryLine>& history) {
  const std::size_t rows = table.rows.size();
  std::vector<std::string> names, forms, units;
  std::vector<std::vector<std::string>> texts(table.columns.size());
  for (std::size_t c = 0; c < table.columns.size(); ++c) {
    const CatalogueColumn& column = table.columns[c];
    names.push_back(ascii(column.name));
    units.push_back(ascii(column.unit));
    if (is_text(column.source)) {
      std::size_t width = 1;  // a column of empty texts still has one character
      for (const CatalogueRow& row : table.rows) {
        texts[c].push_back(text_of(column, row));
        width = std::max(width, texts[c].back().size());
      }
      forms.push_back(std::to_string(width) + "A");
    } else {
      forms.push_back(column.source == ColumnSource::number ? "1D" : "1K");
    }
  }
  const auto pointers = [](std::vector<std::string>& v) {
    std::vector<char*> p;
    for (std::string& s : v) p.push_back(s.data());
    return p;
  };
  std::vector<char*> name_pointers = pointers(names), form_pointers = pointers(forms), unit_pointers = pointers(units);

  MemoryFits fits;
  char extension[] = "CATALOGUE";
  fits_create_tbl(fits.file(), BINARY_TBL, static_cast<LONGLONG>(rows), static_cast<int>(table.columns.size()),
                  name_pointers.data(), form_pointers.data(), unit_pointers.data(), extension, fits.status());
  fits.check("cannot create the table");
  for (std::size_t c = 0; c < table.columns.size(); ++c) {
    const CatalogueColumn& column = table.columns[c];
    const std::string comment = ascii(column.description);
    fits_modify_comment(fits.file(), keyword("TTYPE", c).c_str(), comment.c_str(), fits.status());
    if (column.source == ColumnSource::degrees_of_freedom) {
      fits_write_key_lng(fits.file(), keyword("TNULL", c).c_str(), no_integer, "no fit", fits.status());
    }
  }
  for (const HistoryLine& line : history) {
    fits_write_history(fits.file(), ascii(line.text).c_str(), fits.status());
  }
  fits.check("cannot write the table's header");
  // The header's keywords as written above, read again, so that CFITSIO knows TNULLn.
  fits_set_hdustruc(fits.file(), fits.status());
  fits.check("cannot write the table's header");

  for (std::size_t c = 0; c < table.columns.size(); ++c) {
    const CatalogueColumn& column = table.columns[c];
    const int number = static_cast<int>(c + 1);
    if (rows == 0) break;
    if (is_text(column.source)) {
      write_text_column(fits, number, texts[c]);
    } else if (column.source == ColumnSource::number) {
      std::vector<double> values;
      for (const CatalogueRow& row : table.rows) values.push_back(row.numbers[column.number]);
      fits_write_col(fits.file(), TDOUBLE, number, 1, 1, static_cast<LONGLONG>(rows), values.data(), fits.status());
    } else {
      std::vector<LONGLONG> values;
      for (const CatalogueRow& row : table.rows) {
        values.push_back(column.source == ColumnSource::warnings ? row.warnings
                                                                 : row.degrees_of_freedom.value_or(no_integer));
      }
      fits_write_col(fits.file(), TLONGLONG, number, 1, 1, static_cast<LONGLONG>(rows), values.data(), fits.status());
    }
    fits.check("cannot write the column " + column.name);
  }
  return fits.close();
}

}  // namespace kest::catalogue
