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
#include "runtime/text/wide_string.h"
#include "zip/zip_package.h"

struct PackageState {
  ZipPackage package;

  std::vector<ContentTypeEntry> overrides;
  std::vector<ContentTypeEntry> defaults;
  WideString mainPartName;
  ContentTypeId mainPartContentType = -1;
  WideString relationshipSuffix = WTEXT(".rels");
  std::vector<RelationshipEntry> packageRelationships;
  std::vector<RelationshipEntry> partRelationships;
  WideString currentPartName;
  WideString currentPartFolder;

  // From the core and extended properties.
  WideString titleText;
  WideString applicationText;
  WideString hyperlinkBase;
  // The version of the application that wrote the document.
  std::array<int32_t, 4> writerVersion{};
  // The bytes inflated from parts so far (package/inflate_budget.h).
  uint64_t inflatedBytes = 0;
};

#endif  // ZR_IMPORT_PACKAGE_PACKAGE_STATE_H_
