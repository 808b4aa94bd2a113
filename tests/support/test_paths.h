// Folders the tests read from: the build folder (for the programs and
// libraries it holds), the source tree and the shared document corpus.
#ifndef ZR_TESTS_SUPPORT_TEST_PATHS_H_
#define ZR_TESTS_SUPPORT_TEST_PATHS_H_

#include <string>

const std::string& BuildDir();
const std::string& SourceDir();
const std::string& CorpusDir();

#endif  // ZR_TESTS_SUPPORT_TEST_PATHS_H_
