// PackageState: what CFImport keeps of the package: the ZIP directory, the
// content types and relationships, the main part, and what the document
// properties give.
#ifndef ZR_IMPORT_PACKAGE_PACKAGE_STATE_H_
#define ZR_IMPORT_PACKAGE_PACKAGE_STATE_H_

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "import/package/package_directory.h"
#include "runtime/names/name_tables.h"
#include "zip/zip_package.h"

struct PackageState {
  ZipPackage package;

  std::vector<ContentTypeEntry> overrides;
  std::vector<ContentTypeEntry> defaults;
  std::u16string mainPartName;
  ContentTypeId mainPartContentType = -1;
  std::u16string relationshipSuffix = u".rels";
  std::vector<RelationshipEntry> packageRelationships;
  std::vector<RelationshipEntry> partRelationships;
  std::u16string currentPartName;
  std::u16string currentPartFolder;

  // From the core and extended properties.
  std::u16string titleText;
  std::u16string applicationText;
  std::u16string hyperlinkBase;
  // The version of the application that wrote the document.
  std::array<int32_t, 4> writerVersion{};
  // The bytes inflated from parts so far (package/inflate_budget.h).
  uint64_t inflatedBytes = 0;
};

#endif  // ZR_IMPORT_PACKAGE_PACKAGE_STATE_H_
