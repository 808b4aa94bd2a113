// The package directory: the content types of "[Content_Types].xml", the
// package relationships, the relationships of the part being read, the
// choice of the main document part and the lookups the part readers and
// story handlers make in all of them.
#include "import/package/package_directory.h"

#include "import/cf_import.h"
#include "import/xml/value_parsers.h"
#include "runtime/filter_error.h"
#include "runtime/names/name_tables.h"
#include "runtime/text/wide_string.h"
#include "runtime/uri.h"

namespace {

constexpr WideStringView kContentTypesPart = WTEXT("[Content_Types].xml");
constexpr WideStringView kRelationshipsFolder = WTEXT("_rels/");

// The text after the last "." of the name's last segment; empty when there
// is none ("/", ":" or "\" met first, or no "." at all).
WideStringView ExtensionOf(WideStringView part_name) {
  // Going backwards finds the last dot first: "/word/a.b.png" gives "png", while "/a.b/c" meets
  // the slash before any dot and gives nothing.
  for (size_t i = part_name.size(); i > 0; --i) {
    const WCHAR unit = part_name[i - 1];
    if (unit == WTEXT('.')) return part_name.substr(i);
    if (unit == WTEXT('/') || unit == WTEXT(':') || unit == WTEXT('\\')) return {};
  }
  return {};
}

}  // namespace

void RelationshipEntry::SetTarget(WideStringView value) {
  // These two spellings stand for no target; any other, such as "Null", is kept as a real one.
  // SelectMainPart passes over entries whose target is empty.
  if (value == WTEXT("NULL") || value == WTEXT("null")) {
    target.clear();
  } else {
    target.assign(value);
  }
}

void CFImport::ReadContentTypes() {
  RequireNoPartPhase();
  // A package without readable content types cannot be converted, whereas the relationship reads
  // further down go on without their part.
  if (!ReadPart(kContentTypesPart, PartPhase::ContentTypes, &CFImport::OnTypesStart)) {
    ThrowCFError(FilterError::InvalidFormat);
  }
}

void CFImport::OnTypesStart() {
  if (CurrentElementKey() != MakeElementKey(kNsContentTypes, kElementTypes)) return;
  PushStartHandler(&CFImport::OnTypesChild);
}

void CFImport::OnTypesChild() {
  const ElementKey key = CurrentElementKey();
  const bool is_default = key == MakeElementKey(kNsContentTypes, kElementDefault);
  if (!is_default && key != MakeElementKey(kNsContentTypes, kElementOverride)) return;
  // A default is keyed by file extension and an override by full part name; both use the same
  // entry, and only the list it goes into tells them apart.
  const AttributeId name_attribute = is_default ? kAttributeExtension : kAttributePartName;
  ContentTypeEntry entry;
  bool name_seen = false;
  bool type_seen = false;
  while (NextAttribute()) {
    // The first occurrence of each attribute counts; a repeated one is ignored.
    if (m_xmlState.attributes.attributeId == name_attribute && !name_seen) {
      name_seen = true;
      entry.name = m_xmlState.attributes.value;
    } else if (m_xmlState.attributes.attributeId == kAttributeContentType && !type_seen) {
      type_seen = true;
      entry.contentType = FindContentTypeId(m_xmlState.attributes.value.c_str());
    }
  }
  // An override with an unknown type is dropped, so GetPartContentType falls back to the default
  // for that part's extension.
  if (entry.contentType < 0 || entry.name.empty()) return;
  (is_default ? m_packageState.defaults : m_packageState.overrides).push_back(std::move(entry));
}

void CFImport::ReadPackageRelationships() {
  RequireNoPartPhase();
  // The package's own relationship part has no file name before the suffix, only the folder.
  WideString name(kRelationshipsFolder);
  name += m_packageState.relationshipSuffix;
  if (ReadPart(name, PartPhase::PackageRelationships, &CFImport::OnRelationshipsStart)) return;

  // The first default declared with the relationships type supplies another suffix: the extension
  // "abc" gives "_rels/.abc". This is why the content types have to be read first.
  WideString alternative = m_packageState.relationshipSuffix;
  for (const ContentTypeEntry& entry : m_packageState.defaults) {
    if (entry.contentType == kContentTypeRelationships) {
      alternative = WTEXT(".");
      alternative += entry.name;
      break;
    }
  }
  // The same name has just been tried, so there is nothing more to read.
  if (alternative == m_packageState.relationshipSuffix) return;
  name.assign(kRelationshipsFolder);
  name += alternative;
  Part part;
  // The suffix changes only once a part with the alternative name is known to exist; otherwise the
  // parts read later keep the usual one.
  if (!m_packageState.package.GetPart(name, &part)) return;
  // From here on the alternative also names the relationship parts of all
  // other parts.
  m_packageState.relationshipSuffix = alternative;
  ReadPart(name, PartPhase::PackageRelationships, &CFImport::OnRelationshipsStart);
}

void CFImport::ReadPartRelationships(WideStringView part_name) {
  RequireNoPartPhase();
  // Ids are looked up for the current part only, so the previous part's entries must go even when
  // this part has no relationships.
  m_packageState.partRelationships.clear();
  m_packageState.currentPartName.assign(part_name);
  const size_t slash = part_name.rfind(WTEXT('/'));
  // For "/word/document.xml" the last slash is at 5 and the file starts at 6, so the folder is
  // "/word/" and the name begins "/word/_rels/document.xml". A name without a slash gets an empty
  // folder.
  const size_t file_start = slash == WideStringView::npos ? 0 : slash + 1;
  m_packageState.currentPartFolder.assign(part_name.substr(0, file_start));
  WideString name = m_packageState.currentPartFolder;
  name += kRelationshipsFolder;
  name += part_name.substr(file_start);
  name += m_packageState.relationshipSuffix;
  ReadPart(name, PartPhase::PartRelationships, &CFImport::OnRelationshipsStart);
}

void CFImport::OnRelationshipsStart() {
  if (CurrentElementKey() != MakeElementKey(kNsPackageRelationships, kElementRelationships)) {
    return;
  }
  PushStartHandler(&CFImport::OnRelationshipsChild);
}

void CFImport::OnRelationshipsChild() {
  if (CurrentElementKey() != MakeElementKey(kNsPackageRelationships, kElementRelationship)) {
    return;
  }
  RelationshipEntry entry;
  while (NextAttribute()) {
    const WideString& value = m_xmlState.attributes.value;
    switch (m_xmlState.attributes.attributeId) {
      case kAttributeId:
        entry.id = value;
        break;
      case kAttributeTarget:
        entry.SetTarget(value);
        break;
      case kAttributeTargetMode:
        // The comparison is exact, so a mode in different case counts as other, and SelectMainPart
        // then does not accept the entry.
        entry.targetMode = value == WTEXT("External")   ? kTargetModeExternal
                           : value == WTEXT("Internal") ? kTargetModeInternal
                                                        : kTargetModeOther;
        break;
      case kAttributeType:
        entry.type = FindRelationshipTypeId(value.data(), value.size());
        break;
      default:
        break;
    }
  }
  // An entry needs a known type and an id to be found later; an empty target does not drop it.
  if (entry.type < 0 || entry.id.empty()) return;
  // The package and part relationships share these handlers, and the phase decides which list
  // receives the entry.
  if (m_xmlState.partPhase == PartPhase::PackageRelationships) {
    m_packageState.packageRelationships.push_back(std::move(entry));
  } else if (m_xmlState.partPhase == PartPhase::PartRelationships) {
    m_packageState.partRelationships.push_back(std::move(entry));
  }
}

void CFImport::SelectMainPart() {
  // The order of the types is the order of preference: a main document wins over a template even
  // if the template's override comes first.
  for (const ContentTypeId type :
       {kContentTypeDocumentMain, kContentTypeTemplateMain, kContentTypeMacroEnabledTemplate}) {
    if (const ContentTypeEntry* entry = FindPartByContentType(type)) {
      m_packageState.mainPartName = entry->name;
      m_packageState.mainPartContentType = entry->contentType;
      return;
    }
  }
  // With no matching override, the first internal office document relationship names the main
  // part, which is then treated as an ordinary document whatever its declared type.
  for (const RelationshipEntry& entry : m_packageState.packageRelationships) {
    if (entry.targetMode == kTargetModeInternal && entry.type == kRelationshipOfficeDocument &&
        !entry.target.empty()) {
      // Taken exactly as stored, not resolved against any folder.
      m_packageState.mainPartName = entry.target;
      m_packageState.mainPartContentType = kContentTypeDocumentMain;
      return;
    }
  }
  ThrowCFError(FilterError::InvalidFormat);
}

const ContentTypeEntry* CFImport::FindPartByContentType(ContentTypeId type) const {
  // Only overrides are searched, since a default names an extension and not a part. With several
  // parts of one type, the first declared wins.
  for (const ContentTypeEntry& entry : m_packageState.overrides) {
    if (entry.contentType == type) return &entry;
  }
  return nullptr;
}

const ContentTypeEntry* CFImport::FindOverrideByPartName(WideStringView part_name) const {
  for (const ContentTypeEntry& entry : m_packageState.overrides) {
    // Names must match exactly, including case and any leading slash.
    if (entry.name == part_name) return &entry;
  }
  return nullptr;
}

const ContentTypeEntry* CFImport::FindDefaultByExtension(WideStringView part_name) const {
  const WideStringView extension = ExtensionOf(part_name);
  if (extension.empty()) return nullptr;
  for (const ContentTypeEntry& entry : m_packageState.defaults) {
    if (entry.name == extension) return &entry;
  }
  return nullptr;
}

// An override for the part goes before the default for its extension; -1 means neither exists.
ContentTypeId CFImport::GetPartContentType(WideStringView part_name) const {
  const ContentTypeEntry* entry = FindOverrideByPartName(part_name);
  if (entry == nullptr) entry = FindDefaultByExtension(part_name);
  if (entry == nullptr) return -1;
  // The two other bitmap types are reported as the plain one, so callers have a single bitmap type
  // to test for.
  if (entry->contentType == kContentTypeImageXBmp ||
      entry->contentType == kContentTypeImageXMsBmp) {
    return kContentTypeImageBmp;
  }
  return entry->contentType;
}

const RelationshipEntry* CFImport::FindRelationshipById(WideStringView id) const {
  // Searches the part last given to ReadPartRelationships; the next such call clears the list and
  // ends the life of the returned pointer.
  for (const RelationshipEntry& entry : m_packageState.partRelationships) {
    if (entry.id == id) return &entry;
  }
  return nullptr;
}

void CFImport::ResolveTargetPath(WideString& target) const {
  // A target starting with a slash already counts from the package root and is left untouched.
  if (target.empty() || target.front() == WTEXT('/')) return;
  // From the folder "/word/", the target "../media/a.png" becomes "/word/../media/a.png" and then
  // "/media/a.png". The folder is that of the part whose relationships were read last.
  target.insert(0, m_packageState.currentPartFolder);
  RemoveDotSegments(target);
}
