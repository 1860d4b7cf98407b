// Writing into a run folder: whole files only, nothing replaced without being asked, no
// temporary file left behind on any path.
#include <gtest/gtest.h>
#include "errors/command_error.hpp"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "outputs/run_folder/folder_writer.hpp"
#include "support/temporary_folder.hpp"

namespace kest::run_folder {
namespace {

namespace fs = std::filesystem;
using testing::TemporaryFolder;

// Names directly inside the folder, as a set so order does not matter. Tests use it to show that
// no temporary file was left behind.
std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

const std::vector<FileToWrite> TWO_FILES = {{"FDftn.txt", "2 0 0\n1 1\n2 2\n"}, {"qdqd.txt", "1\n0\n"}};

TEST(FolderWriter, WritesWholeFilesIntoANewFolder) {
  TemporaryFolder base;
  // Neither run nor run/one exists yet, so write_files must create both levels.
  const fs::path folder = base.path() / "run" / "one";
  write_files(folder, TWO_FILES, Replace::no);
  EXPECT_EQ(names_in(folder), (std::set<std::string>{"FDftn.txt", "qdqd.txt"}));
  std::ifstream in(folder / "FDftn.txt", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "2 0 0\n1 1\n2 2\n");
  // Created like any new file (read and write for all, less the umask), not private like a
  // temporary file.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  struct stat status {};
  ASSERT_EQ(::stat((folder / "qdqd.txt").c_str(), &status), 0);
  // For example, a mask of 022 gives 0666 & ~022 = 0644.
  EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask);
}

TEST(FolderWriter, RefusesBeforeWritingAnythingWhenAFileExists) {
  TemporaryFolder folder;
  folder.write("qdqd.txt", "user's own\n");
  try {
    write_files(folder.path(), TWO_FILES, Replace::no);
    ADD_FAILURE() << "replaced";
  } catch (const CommandError& e) {
    EXPECT_TRUE((e.kind() == ErrorKind::input));
    EXPECT_EQ(std::string(e.what()), (folder.path() / "qdqd.txt").string() + ": exists (--force replaces it)");
  }
  EXPECT_EQ(folder.read("qdqd.txt"), "user's own\n");
  // FDftn.txt is absent although it comes first in the list. Every name is checked before any file
  // is written.
  EXPECT_EQ(names_in(folder.path()), std::set<std::string>{"qdqd.txt"});  // FDftn.txt not written
}

TEST(FolderWriter, DanglingLinkCountsAsExisting) {
  TemporaryFolder folder;
  // The link's target does not exist, so a plain existence check would miss the link.
  fs::create_symlink(folder.path() / "nowhere", folder.path() / "FDftn.txt");
  EXPECT_EQ(existing_files(folder.path(), TWO_FILES), std::vector<std::string>{"FDftn.txt"});
  EXPECT_THROW(write_files(folder.path(), TWO_FILES, Replace::no), CommandError);
  // The refused write did not follow the link and create its target.
  EXPECT_FALSE(fs::exists(folder.path() / "nowhere"));
}

TEST(FolderWriter, RefusesAFileAsFolder) {
  TemporaryFolder folder;
  folder.write("plain", "a file\n");
  try {
    // Replace::yes does not lift the refusal of a path that names a plain file.
    write_files(folder.path() / "plain", TWO_FILES, Replace::yes);
    ADD_FAILURE() << "written";
  } catch (const CommandError& e) {
    EXPECT_TRUE((e.kind() == ErrorKind::input));
    EXPECT_EQ(std::string(e.what()), (folder.path() / "plain").string() + ": not a folder");
  }
  EXPECT_EQ(names_in(folder.path()), std::set<std::string>{"plain"});
}

TEST(FolderWriter, ReplacesWhenAsked) {
  TemporaryFolder folder;
  folder.write("qdqd.txt", "old\n");
  write_files(folder.path(), TWO_FILES, Replace::yes);
  EXPECT_EQ(folder.read("qdqd.txt"), "1\n0\n");
  EXPECT_EQ(names_in(folder.path()), (std::set<std::string>{"FDftn.txt", "qdqd.txt"}));
}

TEST(FolderWriter, FailureWhileWorkingLeavesNothingBehind) {
  TemporaryFolder folder;
  folder.write("plain", "a file where a folder should be\n");
  try {
    write_files(folder.path() / "plain" / "run", TWO_FILES, Replace::no);
    ADD_FAILURE() << "written";
  } catch (const CommandError& e) {
    // Failing to create a folder under a plain file is reported as a kind other than an input
    // error.
    EXPECT_FALSE((e.kind() == ErrorKind::input));
    EXPECT_EQ(std::string(e.what()).rfind((folder.path() / "plain" / "run").string() + ": cannot create the folder: ", 0),
              0u)
        << e.what();
  }
  // A name that is a folder: the temporary files are written, the first move fails, and both
  // temporaries go.
  fs::create_directory(folder.path() / "FDftn.txt");
  EXPECT_THROW(write_files(folder.path(), TWO_FILES, Replace::yes), CommandError);
  // Only the two names made by the test remain, so neither temporary file survived the failed
  // move.
  EXPECT_EQ(names_in(folder.path()), (std::set<std::string>{"plain", "FDftn.txt"}));
}

}  // namespace
}  // namespace kest::run_folder
