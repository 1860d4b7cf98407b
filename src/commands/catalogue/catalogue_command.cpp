/*
 * Implements the catalogue command. It lists the run folders under RUNS, reads each one into a
 * RunSummary, and adds them in name order to a CatalogueBuilder. The finished table is written as
 * CSV and/or FITS, or as CSV on standard output when neither file is asked for. Errors while
 * reading become input errors that name the folder, and errors while encoding the FITS table
 * become work failures.
 */
#include "commands/catalogue/catalogue_command.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "catalogue/catalogue_files.hpp"
#include "catalogue/catalogue_table.hpp"
#include "catalogue/run_summary.hpp"
#include "commands/catalogue/catalogue_options.hpp"
#include "commands/command_main.hpp"
#include "errors/command_error.hpp"
#include "files/pending_file.hpp"

namespace kest::catalogue {

namespace {

namespace fs = std::filesystem;

constexpr const char* program = "main10-catalogue";

// The subfolders of RUNS in name order (byte order), hidden ones left out.
std::vector<fs::path> run_folders(const std::string& runs) {
  // Uses an error code instead of exceptions, so a listing that fails part way is reported once,
  // after the loop, with its message.
  std::error_code error;
  if (!fs::is_directory(runs, error)) throw input_error(runs + ": no such folder");
  std::vector<fs::path> folders;
  for (fs::directory_iterator it(runs, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (!name.starts_with(".") && it->is_directory(error)) folders.push_back(it->path());
  }
  if (error) throw input_error(runs + ": cannot be listed: " + error.message());
  // Sorting makes the row order, and so the output bytes, independent of the order in which the
  // directory lists its entries.
  std::sort(folders.begin(), folders.end());
  return folders;
}

std::vector<HistoryLine> history_of(const std::vector<std::string>& files) {
  std::vector<HistoryLine> lines;
  for (const std::string& file : files) {
    const std::string text = read_whole_file(file);
    const std::string name = fs::path(file).filename().string();
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // Blank and whitespace-only lines are dropped; every other line gets its file's name in
      // front, as in options.txt: --restarts 4.
      if (line.find_first_not_of(" \t") != std::string::npos) lines.push_back({name + ": " + line});
      start = end + 1;
    }
  }
  return lines;
}

int make_catalogue(const CatalogueOptions& options) {
  const std::vector<HistoryLine> history = history_of(options.history);
  CatalogueBuilder builder;
  std::size_t ok = 0, failed = 0;
  for (const fs::path& folder : run_folders(options.runs)) {
    std::optional<RunSummary> run;
    try {
      run = read_run_summary(folder);
    } catch (const std::runtime_error& e) {
      throw input_error(folder.string() + ": " + e.what());
    }
    // A folder with none of the three files is skipped with a warning instead of failing the whole
    // catalogue.
    if (!run) {
      say(program, "warning: " + folder.string() + ": no batch-status.txt, fit-report.json or FDftn.txt: left out");
      continue;
    }
    ++(run->ok ? ok : failed);
    builder.add(*run);
  }
  // Only folders that gave a summary count; none at all is an input error.
  if (ok + failed == 0) throw input_error(options.runs + ": no run folder in it");
  const CatalogueTable table = builder.finish();
  for (const std::string& warning : table.warnings) say(program, "warning: " + warning);

  std::vector<FileBytes> files;
  if (!options.csv.empty()) files.push_back({options.csv, catalogue_csv(table)});
  if (!options.fits.empty()) {
    try {
      files.push_back({options.fits, catalogue_fits(table, history)});
    } catch (const std::runtime_error& e) {
      throw work_failure(options.fits + ": " + e.what());
    }
  }
  const std::string counts = std::to_string(ok + failed) + " spectra (" + std::to_string(ok) + " ok, " +
                             std::to_string(failed) + " failed)";
  // With no output file, the CSV goes to standard output and the counts to standard error, so the
  // table is not mixed with messages.
  if (files.empty()) {
    std::cout << catalogue_csv(table) << std::flush;
    if (!std::cout) throw work_failure("cannot write to standard output");
    say(program, counts);
    return exit_success;
  }
  // All requested files are written together; the summary then names them, as in 12 spectra (10
  // ok, 2 failed); wrote a.csv and a.fits.
  write_files(files);
  std::string written;
  for (const FileBytes& f : files) {
    if (!written.empty()) written += " and ";
    written += f.name.string();
  }
  say(program, counts + "; wrote " + written);
  return exit_success;
}

}  // namespace

int run_catalogue_command(const std::vector<std::string>& arguments) {
  return run_command(program, [&] {
    const CatalogueOptions options = parse_catalogue_options(arguments);
    if (options.help) {
      std::cout << catalogue_usage();
      return exit_success;
    }
    return make_catalogue(options);
  });
}

}  // namespace kest::catalogue
