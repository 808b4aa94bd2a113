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

// Whether a walk of the corpus takes the damaged documents of its broken/
// folder too.
enum class BrokenDocuments { Included, LeftOut };

// Every .docx file below `folder`, sorted by path; with
// BrokenDocuments::LeftOut, none that stands in a folder named "broken".
std::vector<std::filesystem::path> DocxPathsBelow(const std::filesystem::path& folder,
                                                  BrokenDocuments broken);

// Every .docx file below CorpusDir(), sorted (DocxPathsBelow).
std::vector<std::filesystem::path> CorpusDocxPaths(
    BrokenDocuments broken = BrokenDocuments::Included);

// Why a corpus test did not run: the folder looked for and how to supply it.
std::string CorpusAbsentMessage();

#endif  // ZR_TESTS_SUPPORT_TEST_PATHS_H_
