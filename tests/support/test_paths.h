// Folders the tests read from: the build folder (for the programs and
// libraries it holds), the source tree and the shared document corpus.
#ifndef ZR_TESTS_SUPPORT_TEST_PATHS_H_
#define ZR_TESTS_SUPPORT_TEST_PATHS_H_

#include <filesystem>
#include <string>
#include <vector>

const std::string& BuildDir();
const std::string& SourceDir();

// The shared corpus of real documents, read in place: the folder named by
// the environment variable ZRDOX_CORPUS when it is set and not empty, else
// ../shared/corpus beside the checkout. It may be absent.
const std::string& CorpusDir();

// Whether CorpusDir() is a folder. A test that reads the corpus starts with
//   if (!CorpusPresent()) GTEST_SKIP() << CorpusAbsentMessage();
// When it is absent and ZRDOX_REQUIRE_CORPUS=1 is set (as CI does), a
// failure carrying CorpusAbsentMessage() is recorded first, so that the
// test fails instead of being skipped.
bool CorpusPresent();

// Every .docx file below CorpusDir(), sorted.
std::vector<std::filesystem::path> CorpusDocxPaths();

// Why a corpus test did not run: the folder looked for and how to supply it.
std::string CorpusAbsentMessage();

#endif  // ZR_TESTS_SUPPORT_TEST_PATHS_H_
