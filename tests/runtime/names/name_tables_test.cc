/*
 * Tests the name tables and the lookups over them in two ways: by calling the lookups with chosen
 * keys, and by parsing small XML documents with libxml2 and looking up the names its SAX2 callback
 * receives. The direct tests take their keys from hand-written rows or from the .inc lists, which
 * are included again here with a local macro that turns an entry into an id and its string. The
 * XML tests run Parse, whose callback widens names, combines ids into keys and appends them to a
 * Collected, and then compare those lists in document order. A name that is not found is -1
 * throughout.
 */
#include "runtime/names/name_tables.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "runtime/names/name_search.h"
#include "runtime/tables/value_tables.h"
#include "runtime/text/wide_string.h"

namespace {

// A null pointer gives an empty string, which matters because libxml2 passes a null URI for an
// element outside any namespace. One byte becomes one unit, which is right for ASCII only. A byte
// of 0x80 or more fails the running test but is still appended, so the loop goes on to the
// terminator.
WideString Widen(const xmlChar* utf8) {
  WideString text;
  if (utf8 == nullptr) return text;
  for (const xmlChar* p = utf8; *p != 0; ++p) {
    EXPECT_LT(*p, 0x80) << "test documents are ASCII";
    text.push_back(static_cast<WCHAR>(*p));
  }
  return text;
}

// A null URI and an empty one both reach the lookup with length 0 and give -1, the answer
// EmptyKeyIsInNoTable requires of FindNamespaceId.
NamespaceId NamespaceOf(const xmlChar* uri) {
  const WideString name = Widen(uri);
  return FindNamespaceId(name.data(), name.size());
}

// --- FindName family --------------------------------------------------------

// A key is looked up in one table through one member of the family.
struct LookupCase {
  const char* what;
  // A lambda without captures converts to this plain function pointer, so a row can choose its own
  // function, key and table while the array keeps a single element type.
  int32_t (*lookup)();
  // The position of the name in the table searched, which is also its id, or -1.
  int32_t expected;
};

// Content types come first in kContentTypeNames and part names follow, so the first
// kContentTypeCount entries are the content types alone. With the whole table a part name such as
// /word/styles.xml would be found as well.
std::span<const WCHAR* const> ContentTypes() {
  return std::span(kContentTypeNames).first<kContentTypeCount>();
}

// A small table sorted with A to Z folded to a to z (not in plain code-unit
// order: "Zebra" sorts last).
const WCHAR* const kFoldedNames[] = {WTEXT("apple"), WTEXT("checked"), WTEXT("Zebra")};

// Declared as an array and not as a pointer so that std::size can give its length at the places
// that pass a counted key.
constexpr WCHAR kMainNamespace[] =
    WTEXT("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
// Has a listed name as its prefix and one unit more, so a comparison that stopped at the end of
// the table's string would wrongly match it.
constexpr WCHAR kMainNamespaceSlash[] =
    WTEXT("http://schemas.openxmlformats.org/wordprocessingml/2006/main/");

// The rows cover exact and folded case, counted keys that end inside a longer buffer, keys outside
// both ends of a table, and empty tables. For example tblPr with length 3 is tbl and is found,
// while with length 4 it is tblP and is not. Zebra is missed by the exact search although
// kFoldedNames lists it: the search meets checked in the middle, Z (0x5A) is below c (0x63), so it
// goes left to apple and ends.
const LookupCase kLookupCases[] = {
    {"tbl", [] { return FindName(WTEXT("tbl"), kElementNames); }, kElementTbl},
    {"Tbl", [] { return FindName(WTEXT("Tbl"), kElementNames); }, -1},
    {"tblPr length 3", [] { return FindNameCounted(WTEXT("tblPr"), 3, kElementNames); },
     kElementTbl},
    {"tblPr length 5", [] { return FindNameCounted(WTEXT("tblPr"), 5, kElementNames); },
     kElementTblPr},
    {"tblP length 4", [] { return FindNameCounted(WTEXT("tblPr"), 4, kElementNames); }, -1},
    {"xfrmx length 5", [] { return FindNameCounted(WTEXT("xfrmx"), 5, kElementNames); }, -1},
    {"first entry", [] { return FindName(WTEXT("AlternateContent"), kElementNames); },
     kElementAlternateContent},
    {"last entry", [] { return FindName(WTEXT("xfrm"), kElementNames); }, kElementXfrm},
    {"before the first", [] { return FindName(WTEXT("A"), kElementNames); }, -1},
    {"after the last", [] { return FindName(WTEXT("zz"), kElementNames); }, -1},
    {"attribute y", [] { return FindName(WTEXT("y"), kAttributeNames); }, kAttributeY},
    {"main namespace",
     [] {
       // std::size counts the terminator of the array too, so 1 is taken off. With it the key
       // would be one unit longer than the table's string and would not match.
       return FindNameCountedStrided(kMainNamespace, std::size(kMainNamespace) - 1,
                                     kNamespaceTable);
     },
     kNsWordprocessingMain},
    {"main namespace with a slash",
     [] {
       return FindNameCountedStrided(kMainNamespaceSlash, std::size(kMainNamespaceSlash) - 1,
                                     kNamespaceTable);
     },
     -1},
    {"main namespace terminated", [] { return FindNameStrided(kMainNamespace, kNamespaceTable); },
     kNsWordprocessingMain},
    {"checked exact", [] { return FindName(WTEXT("checked"), kElementNames); }, kElementChecked},
    {"CHECKED exact", [] { return FindName(WTEXT("CHECKED"), kFoldedNames); }, -1},
    {"CHECKED folded", [] { return FindNameNoCase(WTEXT("CHECKED"), kFoldedNames); }, 1},
    {"zEBRA folded", [] { return FindNameNoCase(WTEXT("zEBRA"), kFoldedNames); }, 2},
    {"Zebra exact in a folded table", [] { return FindName(WTEXT("Zebra"), kFoldedNames); }, -1},
    {"image/jpeg", [] { return FindName(WTEXT("image/jpeg"), ContentTypes()); },
     kContentTypeImageJpeg},
    {"part name is no content type", [] { return FindContentTypeId(WTEXT("/word/styles.xml")); },
     -1},
    {"null key", [] { return FindName(nullptr, kElementNames); }, -1},
    {"empty table", [] { return FindName(WTEXT("tbl"), std::span<const WCHAR* const>()); }, -1},
    {"empty table counted",
     [] { return FindNameCounted(WTEXT("tbl"), 3, std::span<const WCHAR* const>()); }, -1},
    {"empty table strided",
     [] { return FindNameStrided(WTEXT("amp"), std::span<const XmlEntityRecord>()); }, -1},
    {"empty table counted strided",
     [] { return FindNameCountedStrided(WTEXT("amp"), 3, std::span<const XmlEntityRecord>()); },
     -1},
    {"empty table indexed",
     [] {
       // This member takes a second span of int32_t beside the names. Both are empty here, so the
       // answer has to come without reading an element of either.
       return FindNameIndexed(WTEXT("date"), std::span<const WCHAR* const>(),
                              std::span<const int32_t>());
     },
     -1},
    {"empty table no case",
     [] { return FindNameNoCase(WTEXT("a"), std::span<const WCHAR* const>()); }, -1},
};

// All rows share one assertion, so the label streamed after it is what tells which row failed.
TEST(FindName, LookupCases) {
  for (const LookupCase& c : kLookupCases) EXPECT_EQ(c.lookup(), c.expected) << c.what;
}

// The counted members read exactly the given units: each key here sits in a
// buffer of its own length without a terminator, so reading past it shows
// under AddressSanitizer.
TEST(FindName, CountedKeyIsReadOnlyWithinItsLength) {
  struct Case {
    WideStringView name;
    ElementId element;
    NamespaceId ns;
  };
  // Every row is looked up in both tables, so an element name must also miss among the namespaces
  // and a URI among the elements. The keys tb and xfrmx are a listed name with one unit too few
  // and one too many.
  const Case cases[] = {
      {WTEXT("tblPr"), kElementTblPr, -1},
      {WTEXT("tbl"), kElementTbl, -1},
      {WTEXT("tb"), -1, -1},
      {WTEXT("xfrm"), kElementXfrm, -1},
      {WTEXT("xfrmx"), -1, -1},
      {WTEXT("http://www.w3.org/2000/xmlns/"), -1, kNsXmlns},
      {WTEXT("urn:schemas-microsoft-com:vml"), -1, kNsVml},
  };
  for (const Case& c : cases) {
    // The allocation has exactly as many units as the key. A terminator or spare room after it
    // would let a read past the end go unnoticed.
    auto key = std::make_unique<WCHAR[]>(c.name.size());
    std::memcpy(key.get(), c.name.data(), c.name.size() * sizeof(WCHAR));
    EXPECT_EQ(FindElementId(key.get(), c.name.size()), c.element) << c.name.size();
    EXPECT_EQ(FindNamespaceId(key.get(), c.name.size()), c.ns) << c.name.size();
  }
}

// No table holds the empty string, whether the key is terminated or counted.
TEST(FindName, EmptyKeyIsInNoTable) {
  EXPECT_EQ(FindName(WTEXT(""), kElementNames), -1);
  EXPECT_EQ(FindName(WTEXT(""), kAttributeNames), -1);
  EXPECT_EQ(FindName(WTEXT(""), kNamespacePrefixes), -1);
  EXPECT_EQ(FindName(WTEXT(""), ContentTypes()), -1);
  EXPECT_EQ(FindName(WTEXT(""), kRelationshipTypeNames), -1);
  EXPECT_EQ(FindNameStrided(WTEXT(""), kNamespaceTable), -1);
  // The pointer leads to a real unit and only the length is 0, so here the -1 has to come from the
  // length and not from a check for null.
  EXPECT_EQ(FindElementId(WTEXT("x"), 0), -1);
  EXPECT_EQ(FindAttributeId(WTEXT("x"), 0), -1);
  EXPECT_EQ(FindNamespaceId(WTEXT("x"), 0), -1);
}

// --- Keys and named ids -----------------------------------------------------

TEST(NameTables, KeysCombineNamespaceAndName) {
  // The length is counted up to the terminator and leaves it out, so the literal goes in as a
  // counted key the same way a parsed name does.
  const auto key = [](const WCHAR* element) {
    return MakeElementKey(FindNamespaceId(kMainNamespace, std::size(kMainNamespace) - 1),
                          FindElementId(element, std::char_traits<WCHAR>::length(element)));
  };
  EXPECT_EQ(key(WTEXT("document")), WordElementKey(kElementDocument));
  // Spells the key out as arithmetic, so that the layout is checked against something other than
  // the helper functions. The namespace id is multiplied by 65536 and the name id added: namespace
  // 3 and element 5 would give 196608 + 5 = 196613.
  EXPECT_EQ(key(WTEXT("tbl")), kNsWordprocessingMain * 65536 + kElementTbl);
  EXPECT_EQ(key(WTEXT("txbxContent")), WordElementKey(kElementTxbxContent));
  // The short form for the drawing namespace has to give the same key as naming that namespace in
  // full.
  EXPECT_EQ(DrawingElementKey(kElementBlip), MakeElementKey(kNsDrawingMain, kElementBlip));
  EXPECT_EQ(MakeAttributeKey(kNsWordprocessingMain, kAttributeVal),
            kNsWordprocessingMain * 65536 + kAttributeVal);
}

// Every id of every table file names its line's string, through the lookup
// the readers use for that kind.
TEST(NameTables, EveryIdNamesItsString) {
  struct Case {
    // Wide enough for the ids of all the kinds below, so one struct serves the five lists.
    int32_t id;
    WideStringView name;
  };
  // Including the list with ZR_ELEMENT defined as a row makes the array follow the list: a name
  // added there is tested here without another edit. The macro is undefined again right after the
  // include so that it does not leak into later code.
  const Case elements[] = {
#define ZR_ELEMENT(identifier, text) {kElement##identifier, WTEXT(text)},
#include "runtime/names/element_names.inc"
#undef ZR_ELEMENT
  };
  // An assertion that ends the test, because the loop below uses the ids as indexes into
  // kElementNames and a list and table of different sizes would make that meaningless.
  ASSERT_EQ(std::size(elements), kElementNameCount);
  for (const Case& c : elements) {
    EXPECT_EQ(FindElementId(c.name.data(), c.name.size()), c.id) << c.name.size();
    // The line above goes from string to id, this one from id to string. The right side is a view,
    // so the text is compared and not the pointer.
    EXPECT_EQ(kElementNames[c.id], c.name);
  }
  const Case attributes[] = {
#define ZR_ATTRIBUTE(identifier, text) {kAttribute##identifier, WTEXT(text)},
#include "runtime/names/attribute_names.inc"
#undef ZR_ATTRIBUTE
  };
  ASSERT_EQ(std::size(attributes), kAttributeNameCount);
  for (const Case& c : attributes) {
    EXPECT_EQ(FindAttributeId(c.name.data(), c.name.size()), c.id) << c.name.size();
    EXPECT_EQ(kAttributeNames[c.id], c.name);
  }
  // The prefix argument is dropped here; the NamespacePrefixes test checks that column.
  const Case namespaces[] = {
#define ZR_NAMESPACE(identifier, text, prefix) {kNs##identifier, WTEXT(text)},
#include "runtime/names/namespace_names.inc"
#undef ZR_NAMESPACE
  };
  ASSERT_EQ(std::size(namespaces), kNamespaceCount);
  for (const Case& c : namespaces) {
    EXPECT_EQ(FindNamespaceId(c.name.data(), c.name.size()), c.id) << c.name.size();
  }
  // The list holds two kinds of entry, so both macros must be defined before it is included.
  // ZR_PART_NAME expands to nothing, which leaves only content types as rows and lets their number
  // be compared with kContentTypeCount.
  const Case content_types[] = {
#define ZR_CONTENT_TYPE(identifier, text, storage) {kContentType##identifier, WTEXT(text)},
#define ZR_PART_NAME(identifier, text)
#include "runtime/names/content_type_names.inc"
#undef ZR_CONTENT_TYPE
#undef ZR_PART_NAME
  };
  ASSERT_EQ(std::size(content_types), kContentTypeCount);
  for (const Case& c : content_types) {
    // This lookup takes a terminated string and a view does not promise a terminator, so the name
    // is copied first. The temporary lives until the call has returned.
    EXPECT_EQ(FindContentTypeId(WideString(c.name).c_str()), c.id) << c.name.size();
  }
  const Case relationship_types[] = {
#define ZR_RELATIONSHIP(identifier, text) {kRelationship##identifier, WTEXT(text)},
#include "runtime/names/relationship_type_names.inc"
#undef ZR_RELATIONSHIP
  };
  ASSERT_EQ(std::size(relationship_types), kRelationshipTypeCount);
  for (const Case& c : relationship_types) {
    // The table holds only the tails after the shared base, so it is searched directly.
    // FindRelationshipTypeId expects the full URI and would not find a bare tail.
    EXPECT_EQ(FindName(WideString(c.name).c_str(), kRelationshipTypeNames), c.id) << c.name.size();
  }
}

// The export writes element trees and bytes for the content types the table
// marks so, and nothing for the rest, part names and unlisted ids.
TEST(NameTables, ContentTypeStorage) {
  EXPECT_EQ(StorageOfContentType(kContentTypeDocumentMain), PartStorage::kXml);
  EXPECT_EQ(StorageOfContentType(kContentTypeExtendedProperties), PartStorage::kXml);
  EXPECT_EQ(StorageOfContentType(kContentTypeImagePng), PartStorage::kBinary);
  EXPECT_EQ(StorageOfContentType(kContentTypeOleObject), PartStorage::kBinary);
  EXPECT_EQ(StorageOfContentType(kContentTypeTheme), PartStorage::kNone);
  EXPECT_EQ(StorageOfContentType(kContentTypeImageUnknown), PartStorage::kNone);
  // A part name's id is a valid index into the shared name table but lies past the content types,
  // so it has to be told apart from them.
  EXPECT_EQ(StorageOfContentType(kPartNameStyles), PartStorage::kNone);
  // A failed lookup gives -1, so its result can be passed on here without a check in between.
  EXPECT_EQ(StorageOfContentType(-1), PartStorage::kNone);
  // The first id past the whole table, which is the upper edge of the range check as -1 is the
  // lower one.
  EXPECT_EQ(StorageOfContentType(static_cast<ContentTypeId>(kContentTypeNameCount)),
            PartStorage::kNone);
}

TEST(NameTables, PartNamesFollowTheContentTypes) {
  const WideStringView expected[] = {WTEXT("/docProps/app.xml"), WTEXT("/docProps/core.xml"),
                                     WTEXT("/word/fontTable.xml"), WTEXT("/word/numbering.xml"),
                                     WTEXT("/word/styles.xml")};
  // Listed in the order of the table, because the loop expects the ids to rise by one from entry
  // to entry.
  const ContentTypeId ids[] = {kPartNameAppProperties, kPartNameCoreProperties, kPartNameFontTable,
                               kPartNameNumbering, kPartNameStyles};
  for (size_t i = 0; i < std::size(ids); ++i) {
    // The first part name has to take the id right after the last content type, which is
    // kContentTypeCount itself. ContentTypes depends on this split when it cuts the table.
    EXPECT_EQ(ids[i], static_cast<ContentTypeId>(kContentTypeCount + i));
    EXPECT_EQ(kContentTypeNames[ids[i]], expected[i]);
  }
}

TEST(NameTables, RelationshipTypeBase) {
  EXPECT_EQ(WideStringView(kRelationshipTypeBase), WTEXT("http://schemas.openxmlformats.org/"));
  // The length is a constant of its own, so it can drift from the string when the base is edited.
  // It must leave out the terminator.
  EXPECT_EQ(std::char_traits<WCHAR>::length(kRelationshipTypeBase), kRelationshipTypeBaseLength);
}

// The prefixed namespaces carry the prefix of their record, which points
// into kNamespacePrefixes; the others have none.
TEST(NameTables, NamespacePrefixes) {
  const std::pair<NamespaceId, const WCHAR*> prefixed[] = {{kNsDcmiType, WTEXT("dcmitype")},
                                                           {kNsDcElements, WTEXT("dc")},
                                                           {kNsDcTerms, WTEXT("dcterms")},
                                                           {kNsDrawingMain, WTEXT("a")},
                                                           {kNsDrawingPicture, WTEXT("pic")},
                                                           {kNsWordprocessingDrawing, WTEXT("wp")},
                                                           {kNsDocPropsVTypes, WTEXT("vt")},
                                                           {kNsRelationshipReferences, WTEXT("r")},
                                                           {kNsSharedTypes, WTEXT("s")},
                                                           {kNsCoreProperties, WTEXT("cp")},
                                                           {kNsWordprocessingMain, WTEXT("w")},
                                                           {kNsXmlSchemaInstance, WTEXT("xsi")},
                                                           {kNsXml, WTEXT("xml")},
                                                           {kNsVmlOffice, WTEXT("o")},
                                                           {kNsVmlWord, WTEXT("w10")},
                                                           {kNsVml, WTEXT("v")}};
  // Starts with null for every namespace and fills in only the listed ones, so the loop also
  // checks that a namespace missing from the list has no prefix.
  std::vector<const WCHAR*> expected(kNamespaceCount, nullptr);
  for (const auto& [id, prefix] : prefixed) expected[id] = prefix;
  EXPECT_EQ(std::size(prefixed), kNamespacePrefixCount);
  // Counts how many namespace records point at a slot of the prefix table.
  std::vector<int> uses(kNamespacePrefixCount, 0);
  for (size_t id = 0; id < kNamespaceCount; ++id) {
    const WCHAR* prefix = kNamespaceTable[id].prefix;
    if (expected[id] == nullptr) {
      EXPECT_EQ(prefix, nullptr) << id;
      continue;
    }
    // Ends the test on null, because the next line builds a view from the pointer and that would
    // read through it.
    ASSERT_NE(prefix, nullptr) << id;
    EXPECT_EQ(WideStringView(prefix), expected[id]) << id;
    const int32_t slot = FindName(prefix, kNamespacePrefixes);
    ASSERT_GE(slot, 0) << id;
    // Both sides are pointers, so this compares addresses and not text. A record with an equal
    // string stored elsewhere would pass the check above and fail here.
    EXPECT_EQ(kNamespacePrefixes[slot], prefix) << "points into the prefix table: " << id;
    ++uses[slot];
  }
  // Exactly one use for a slot means that no two namespaces share a prefix and that the table
  // holds no prefix without a namespace.
  for (size_t slot = 0; slot < kNamespacePrefixCount; ++slot) EXPECT_EQ(uses[slot], 1) << slot;
}

// --- Names as the XML parser delivers them ----------------------------------

// Collects the keys of every element and attribute a SAX2 parse reports, and
// the namespace declarations it sees.
struct Collected {
  // One key per start tag in document order, with unlisted names kept as -1 so that they can be
  // checked too.
  std::vector<ElementKey> elements;
  std::vector<AttributeKey> attributes;
  // The values of ContentType attributes as text; the test turns them into ids after the parse.
  std::vector<WideString> contentTypes;
  // Prefix and namespace id, with an empty prefix for a default declaration.
  std::vector<std::pair<std::string, NamespaceId>> declarations;
  bool failed = false;
};

// libxml2 calls this at a start tag and hands back as context the pointer given to the parse call,
// here the Collected. Nothing is filtered out: the element key, the declarations on the tag and
// its attributes are appended in that order.
void OnStartElement(void* context, const xmlChar* localname, const xmlChar* /*prefix*/,
                    const xmlChar* uri, int namespace_count, const xmlChar** namespaces,
                    int attribute_count, int /*defaulted*/, const xmlChar** attributes) {
  auto* out = static_cast<Collected*>(context);
  const WideString local = Widen(localname);
  out->elements.push_back(
      MakeElementKey(NamespaceOf(uri), FindElementId(local.data(), local.size())));
  for (int i = 0; i < namespace_count; ++i) {
    // Declarations come as pairs of prefix and URI, so declaration i starts at 2 * i. A default
    // declaration has a null prefix, which is stored as an empty string because a std::string
    // cannot be built from null.
    const xmlChar* prefix = namespaces[2 * i];
    out->declarations.emplace_back(prefix ? reinterpret_cast<const char*>(prefix) : "",
                                   NamespaceOf(namespaces[2 * i + 1]));
  }
  // Attributes come as five pointers: local name, prefix, URI, value start, value end.
  for (int i = 0; i < attribute_count; ++i) {
    const xmlChar** attribute = attributes + 5 * i;
    const WideString name = Widen(attribute[0]);
    // The value -2 keeps an attribute without a namespace apart from one whose namespace is not in
    // the table, for which the lookup gives -1.
    const NamespaceId ns = attribute[2] ? NamespaceOf(attribute[2]) : -2;
    out->attributes.push_back(MakeAttributeKey(ns, FindAttributeId(name.data(), name.size())));
    if (name == WTEXT("ContentType")) {
      // The value is a range of pointers into the parser's buffer with no terminator at its end.
      // Widen reads up to a 0, so the range is copied into a string first.
      const std::string value(reinterpret_cast<const char*>(attribute[3]),
                              reinterpret_cast<const char*>(attribute[4]));
      out->contentTypes.push_back(Widen(reinterpret_cast<const xmlChar*>(value.c_str())));
    }
  }
}

// Runs one document through the parser and returns what the callback collected. A parse error
// fails the calling test but still returns the keys gathered up to then.
Collected Parse(const std::string& xml) {
  // The braces set all members to null, so the parser skips the events that get no callback below.
  xmlSAXHandler handler{};
  // Without this value libxml2 treats the handler as a SAX1 one and calls neither startElementNs
  // nor serror.
  handler.initialized = XML_SAX2_MAGIC;
  handler.startElementNs = OnStartElement;
  // The auto parameter lets the lambda convert to the callback type libxml2 declares, whether its
  // error pointer is const or not.
  handler.serror = [](void* context, auto /*error*/) {
    static_cast<Collected*>(context)->failed = true;
  };
  Collected out;
  const int rc = xmlSAXUserParseMemory(&handler, &out, xml.data(), static_cast<int>(xml.size()));
  // The EXPECT forms are needed here because an ASSERT returns without a value, which does not
  // compile in a function that returns a Collected.
  EXPECT_EQ(rc, 0);
  EXPECT_FALSE(out.failed);
  return out;
}

// Also takes -1: W(-1) is the key of an unlisted element name in the main namespace.
constexpr ElementKey W(ElementId id) { return WordElementKey(id); }

TEST(NameTablesXml, ContentTypesPart) {
  // The last Override has a content type that is in no table, so its id must be -1 while its
  // element and attribute names are still found.
  const std::string xml = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
  <Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
  <Default Extension="xml" ContentType="application/xml"/>
  <Default Extension="jpeg" ContentType="image/jpeg"/>
  <Default Extension="wmf" ContentType="image/x-wmf"/>
  <Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>
  <Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/>
  <Override PartName="/docProps/core.xml" ContentType="application/vnd.openxmlformats-package.core-properties+xml"/>
  <Override PartName="/docProps/app.xml" ContentType="application/vnd.openxmlformats-officedocument.extended-properties+xml"/>
  <Override PartName="/word/x.bin" ContentType="application/vnd.example.unknown"/>
</Types>)";
  const Collected got = Parse(xml);
  const ElementKey types = MakeElementKey(kNsContentTypes, kElementTypes),
                   dflt = MakeElementKey(kNsContentTypes, kElementDefault),
                   over = MakeElementKey(kNsContentTypes, kElementOverride);
  // The root, four Default and five Override elements give ten keys.
  EXPECT_EQ(got.elements,
            (std::vector<ElementKey>{types, dflt, dflt, dflt, dflt, over, over, over, over, over}));
  // Unprefixed attributes have no namespace (-2 in this collector).
  const AttributeKey extension = MakeAttributeKey(-2, kAttributeExtension),
                     content_type = MakeAttributeKey(-2, kAttributeContentType),
                     part_name = MakeAttributeKey(-2, kAttributePartName);
  std::vector<AttributeKey> expected_attributes;
  // Attributes are reported tag by tag in the order written, so the four Default tags give
  // Extension and ContentType in turn. Five pairs for the Override tags follow, 18 keys in all.
  for (int i = 0; i < 4; ++i)
    expected_attributes.insert(expected_attributes.end(), {extension, content_type});
  for (int i = 0; i < 5; ++i)
    expected_attributes.insert(expected_attributes.end(), {part_name, content_type});
  EXPECT_EQ(got.attributes, expected_attributes);

  std::vector<ContentTypeId> ids;
  for (const WideString& type : got.contentTypes) ids.push_back(FindContentTypeId(type.c_str()));
  EXPECT_EQ(ids, (std::vector<ContentTypeId>{
                     kContentTypeRelationships, kContentTypeXml, kContentTypeImageJpeg,
                     kContentTypeImageXWmf, kContentTypeDocumentMain, kContentTypeStyles,
                     kContentTypeCoreProperties, kContentTypeExtendedProperties, -1}));
}

TEST(NameTablesXml, DocumentPart) {
  // Two elements are odd on purpose: the local name of w:bogus is not listed, and p without a
  // prefix is in no namespace because the document has no default declaration. The prefix w14
  // occurs only inside an attribute value, so the parser does not need it declared.
  const std::string xml = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"
    xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"
    xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006"
    xmlns:v="urn:schemas-microsoft-com:vml" mc:Ignorable="w14">
  <w:body>
    <w:p><w:pPr><w:jc w:val="both"/></w:pPr>
      <w:r><w:rPr><w:b/></w:rPr><w:t xml:space="preserve">Hi </w:t></w:r>
      <w:r><w:pict><v:shape><v:textbox><w:txbxContent><w:p/></w:txbxContent></v:textbox></v:shape></w:pict></w:r>
      <mc:AlternateContent><mc:Choice/><mc:Fallback/></mc:AlternateContent>
      <w:bogus/><p/>
    </w:p>
    <w:tbl><w:tblPr/><w:tr><w:tc><w:tcPr/><w:p/></w:tc></w:tr></w:tbl>
    <w:sectPr><w:pgSz/></w:sectPr>
  </w:body>
</w:document>)";
  const Collected got = Parse(xml);
  const auto v = [](ElementId id) { return MakeElementKey(kNsVml, id); };
  const auto mc = [](ElementId id) { return MakeElementKey(kNsMarkupCompatibility, id); };
  // An unknown local name gets element id -1; an element outside every
  // namespace gets namespace id -1 from the lookup of its empty URI.
  const std::vector<ElementKey> expected = {W(kElementDocument),
                                            W(kElementBody),
                                            W(kElementP),
                                            W(kElementPPr),
                                            W(kElementJc),
                                            W(kElementR),
                                            W(kElementRPr),
                                            W(kElementB),
                                            W(kElementT),
                                            W(kElementR),
                                            W(kElementPict),
                                            v(kElementShape),
                                            v(kElementTextbox),
                                            W(kElementTxbxContent),
                                            W(kElementP),
                                            mc(kElementAlternateContent),
                                            mc(kElementChoice),
                                            mc(kElementFallback),
                                            W(-1),
                                            MakeElementKey(-1, kElementP),
                                            W(kElementTbl),
                                            W(kElementTblPr),
                                            W(kElementTr),
                                            W(kElementTc),
                                            W(kElementTcPr),
                                            W(kElementP),
                                            W(kElementSectPr),
                                            W(kElementPgSz)};
  // The order is that of the start tags, a parent before its children and a subtree before the
  // next sibling.
  EXPECT_EQ(got.elements, expected);
  // mc:Ignorable, w:val, xml:space in the namespace the parser itself
  // reports for the reserved prefix xml.
  EXPECT_EQ(got.attributes, (std::vector<AttributeKey>{
                                MakeAttributeKey(kNsMarkupCompatibility, kAttributeIgnorable),
                                MakeAttributeKey(kNsWordprocessingMain, kAttributeVal),
                                MakeAttributeKey(kNsXml, kAttributeSpace)}));
}

// Every namespace URI of the table matches a declaration written the way
// documents spell it; the XML namespace comes from the parser itself.
TEST(NameTablesXml, NamespaceDeclarations) {
  // The lookup goes by URI alone, so the prefixes here are free to choose: mc, ep and m are
  // declared although the table gives their namespaces no prefix. The prefix xml needs no
  // declaration.
  const std::string xml = R"(<root
    xmlns:dcmitype="http://purl.org/dc/dcmitype/"
    xmlns:dc="http://purl.org/dc/elements/1.1/"
    xmlns:dcterms="http://purl.org/dc/terms/"
    xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"
    xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture"
    xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"
    xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006"
    xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes"
    xmlns:ep="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties"
    xmlns:m="http://schemas.openxmlformats.org/officeDocument/2006/math"
    xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"
    xmlns:s="http://schemas.openxmlformats.org/officeDocument/2006/sharedTypes"
    xmlns:ct="http://schemas.openxmlformats.org/package/2006/content-types"
    xmlns:ds="http://schemas.openxmlformats.org/package/2006/digital-signature"
    xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties"
    xmlns:rel="http://schemas.openxmlformats.org/package/2006/relationships"
    xmlns:sl="http://schemas.openxmlformats.org/schemaLibrary/2006/main"
    xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"
    xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"
    xmlns:x="urn:schemas-microsoft-com:office:excel"
    xmlns:o="urn:schemas-microsoft-com:office:office"
    xmlns:p="urn:schemas-microsoft-com:office:powerpoint"
    xmlns:w10="urn:schemas-microsoft-com:office:word"
    xmlns:v="urn:schemas-microsoft-com:vml"
    xml:space="preserve"/>)";
  const Collected got = Parse(xml);
  const std::vector<std::pair<std::string, NamespaceId>> expected = {
      {"dcmitype", kNsDcmiType},
      {"dc", kNsDcElements},
      {"dcterms", kNsDcTerms},
      {"a", kNsDrawingMain},
      {"pic", kNsDrawingPicture},
      {"wp", kNsWordprocessingDrawing},
      {"mc", kNsMarkupCompatibility},
      {"vt", kNsDocPropsVTypes},
      {"ep", kNsExtendedProperties},
      {"m", kNsMath},
      {"r", kNsRelationshipReferences},
      {"s", kNsSharedTypes},
      {"ct", kNsContentTypes},
      {"ds", kNsDigitalSignature},
      {"cp", kNsCoreProperties},
      {"rel", kNsPackageRelationships},
      {"sl", kNsSchemaLibrary},
      {"w", kNsWordprocessingMain},
      {"xsi", kNsXmlSchemaInstance},
      {"x", kNsVmlExcel},
      {"o", kNsVmlOffice},
      {"p", kNsVmlPowerPoint},
      {"w10", kNsVmlWord},
      {"v", kNsVml}};
  // Comparing whole vectors also checks that no declaration is missing, repeated or out of order.
  EXPECT_EQ(got.declarations, expected);
  // Ends the test if the count is wrong, because the next line reads the first element.
  ASSERT_EQ(got.attributes.size(), 1u);
  EXPECT_EQ(got.attributes[0], MakeAttributeKey(kNsXml, kAttributeSpace));
  // Takes the URI from libxml2's own constant, so the table is checked against the parser's
  // spelling and not a second copy of it.
  EXPECT_EQ(NamespaceOf(XML_XML_NAMESPACE), kNsXml);
  // The namespace of namespace declarations is never reported by the parser.
  const WideStringView xmlns = WTEXT("http://www.w3.org/2000/xmlns/");
  EXPECT_EQ(FindNamespaceId(xmlns.data(), xmlns.size()), kNsXmlns);
}

}  // namespace
