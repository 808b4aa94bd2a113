#include "support/test_paths.h"

const std::string& BuildDir() {
  static const std::string dir = ZR_BUILD_DIR;
  return dir;
}

const std::string& SourceDir() {
  static const std::string dir = ZR_SOURCE_DIR;
  return dir;
}

const std::string& CorpusDir() {
  static const std::string dir = ZR_CORPUS_DIR;
  return dir;
}
