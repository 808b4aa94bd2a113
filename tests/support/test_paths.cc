/*
 * Supplies the folders the tests read, from build-time macros and, for the corpus, an environment
 * variable, and lists the .docx files below a folder. Each folder is worked out on first use and
 * kept for the rest of the process.
 */
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace {

// The value of an environment variable; empty when unset.
std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

const std::string& BuildDir() {
  static const std::string dir = ZR_BUILD_DIR;
  return dir;
}

const std::string& SourceDir() {
  static const std::string dir = ZR_SOURCE_DIR;
  return dir;
}

const std::string& CorpusDir() {
  static const std::string dir = [] {
    const std::string chosen = Environment("ZRDOX_CORPUS");
    const std::filesystem::path path = chosen.empty() ? ZR_CORPUS_DIR : chosen;
    // Normalising works on the text alone, so it folds ".." parts away even when the folder does
    // not exist.
    return path.lexically_normal().string();
  }();
  return dir;
}

std::string CorpusAbsentMessage() {
  return "no corpus at " + CorpusDir() +
         ": set ZRDOX_CORPUS to the folder of the shared corpus, or place it at "
         "../shared/corpus beside the checkout";
}

bool CorpusPresent() {
  std::error_code error;
  // With the error_code overload a missing folder gives false instead of an exception.
  if (std::filesystem::is_directory(CorpusDir(), error)) return true;
  if (Environment("ZRDOX_REQUIRE_CORPUS") == "1")
    ADD_FAILURE() << CorpusAbsentMessage() << " (ZRDOX_REQUIRE_CORPUS=1 requires it)";
  return false;
}

std::vector<std::filesystem::path> DocxPathsBelow(const std::filesystem::path& folder,
                                                  BrokenDocuments broken) {
  std::vector<std::filesystem::path> documents;
  // The iterator throws when the folder does not exist, so a corpus walk needs CorpusPresent() to
  // have returned true.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".docx") continue;
    if (broken == BrokenDocuments::LeftOut && entry.path().parent_path().filename() == "broken")
      continue;
    documents.push_back(entry.path());
  }
  // Directory iteration has no specified order; sorting keeps runs comparable.
  std::sort(documents.begin(), documents.end());
  return documents;
}

std::vector<std::filesystem::path> CorpusDocxPaths(BrokenDocuments broken) {
  return DocxPathsBelow(CorpusDir(), broken);
}
