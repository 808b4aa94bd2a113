// The content types the import and the export know, followed by five
// well-known part names that are addressed by their ids only
// (content_type_names.inc); a ContentTypeId is a position in
// kContentTypeNames.
#include <span>

#include "runtime/names/name_search.h"
#include "runtime/names/name_tables.h"

extern constexpr const WCHAR* const kContentTypeNames[] = {
#define ZR_CONTENT_TYPE(identifier, text, storage) WTEXT(text),
#define ZR_PART_NAME(identifier, text) WTEXT(text),
#include "runtime/names/content_type_names.inc"
#undef ZR_CONTENT_TYPE
#undef ZR_PART_NAME
};

namespace {

// Per entry of kContentTypeNames: true for a part name.
constexpr bool kIsPartName[] = {
#define ZR_CONTENT_TYPE(identifier, text, storage) false,
#define ZR_PART_NAME(identifier, text) true,
#include "runtime/names/content_type_names.inc"
#undef ZR_CONTENT_TYPE
#undef ZR_PART_NAME
};

// Per content type, how the export writes its parts.
constexpr PartStorage kStorage[] = {
#define ZR_CONTENT_TYPE(identifier, text, storage) PartStorage::k##storage,
#define ZR_PART_NAME(identifier, text)
#include "runtime/names/content_type_names.inc"
#undef ZR_CONTENT_TYPE
#undef ZR_PART_NAME
};

// True when no content type follows a part name, so that the ids of both,
// counted separately, are the positions in kContentTypeNames.
constexpr bool PartNamesComeLast() {
  for (size_t i = 0; i < kContentTypeNameCount; ++i) {
    if (kIsPartName[i] != (i >= kContentTypeCount)) return false;
  }
  return true;
}

}  // namespace

static_assert(PartNamesComeLast(), "content_type_names.inc lists a content type after a part name");
static_assert(IsStrictlySorted(std::span(kContentTypeNames).first<kContentTypeCount>()),
              "the content types of content_type_names.inc are out of order");

PartStorage StorageOfContentType(ContentTypeId content_type) {
  if (content_type < 0 || static_cast<size_t>(content_type) >= kContentTypeCount) {
    return PartStorage::kNone;
  }
  return kStorage[content_type];
}
