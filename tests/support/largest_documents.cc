/*
 * Lists the .docx paths below a folder, sorts them by file size and imports them in that order
 * until enough have succeeded, so the smaller files after that point are not read.
 */
#include "support/largest_documents.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

#include "support/host_image_walk.h"
#include "support/test_paths.h"

std::vector<LargestDocument> LargestDocuments(const std::filesystem::path& folder, size_t count) {
  std::vector<LargestDocument> documents;
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) return documents;
  std::vector<std::filesystem::path> paths = DocxPathsBelow(folder, BrokenDocuments::LeftOut);
  std::stable_sort(paths.begin(), paths.end(), [](const auto& a, const auto& b) {
    return std::filesystem::file_size(a) > std::filesystem::file_size(b);
  });
  for (const std::filesystem::path& path : paths) {
    if (documents.size() == count) break;
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> package{std::istreambuf_iterator<char>(in), {}};
    ImportedImage imported = ImportToImage(package);
    // A failed import takes no place in the result: with a count of 5 and one failure among the
    // five largest, the sixth largest is tried as well.
    if (imported.code != 0) continue;
    documents.push_back(LargestDocument{std::filesystem::relative(path, folder).generic_string(),
                                        std::move(package), std::move(imported.bytes)});
  }
  return documents;
}
