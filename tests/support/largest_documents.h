// The documents the benchmarks measure a conversion of the corpus by: its
// largest sound documents, with the image each imports to.
#ifndef ZR_TESTS_SUPPORT_LARGEST_DOCUMENTS_H_
#define ZR_TESTS_SUPPORT_LARGEST_DOCUMENTS_H_

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// How many of the corpus's largest documents the benchmarks measure.
inline constexpr size_t kLargestDocuments = 5;

struct LargestDocument {
  std::string name;  // the path below the corpus folder, with '/'
  std::vector<uint8_t> package;
  std::vector<uint8_t> image;  // what ZR_Import made of the package
};

// The `count` largest .docx files below `folder` by file size (its broken/
// documents left out) that ZR_Import turns into an image with result 0,
// largest first; fewer when the folder holds fewer, none when it is absent.
std::vector<LargestDocument> LargestDocuments(const std::filesystem::path& folder,
                                              size_t count = kLargestDocuments);

#endif  // ZR_TESTS_SUPPORT_LARGEST_DOCUMENTS_H_
