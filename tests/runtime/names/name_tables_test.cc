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

namespace {

std::u16string Widen(const xmlChar* utf8) {
  std::u16string text;
  if (utf8 == nullptr) return text;
  for (const xmlChar* p = utf8; *p != 0; ++p) {
    EXPECT_LT(*p, 0x80) << "test documents are ASCII";
    text.push_back(static_cast<char16_t>(*p));
  }
  return text;
}

NamespaceId NamespaceOf(const xmlChar* uri) {
  const std::u16string name = Widen(uri);
  return FindNamespaceId(name.data(), name.size());
}

// --- FindName family --------------------------------------------------------

// A key is looked up in one table through one member of the family.
struct LookupCase {
  const char* what;
  int32_t (*lookup)();
  int32_t expected;
};

std::span<const WCHAR* const> ContentTypes() {
  return std::span(kContentTypeNames).first<kContentTypeCount>();
}

// A small table sorted with A to Z folded to a to z (not in plain code-unit
// order: "Zebra" sorts last).
const WCHAR* const kFoldedNames[] = {WTEXT("apple"), WTEXT("checked"), WTEXT("Zebra")};

constexpr WCHAR kMainNamespace[] =
    WTEXT("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
constexpr WCHAR kMainNamespaceSlash[] =
    WTEXT("http://schemas.openxmlformats.org/wordprocessingml/2006/main/");

const LookupCase kLookupCases[] = {
    {"tbl", [] { return FindName(WTEXT("tbl"), kElementNames); }, 289},
    {"Tbl", [] { return FindName(WTEXT("Tbl"), kElementNames); }, -1},
    {"tblPr length 3", [] { return FindNameCounted(WTEXT("tblPr"), 3, kElementNames); }, 289},
    {"tblPr length 5", [] { return FindNameCounted(WTEXT("tblPr"), 5, kElementNames); }, 296},
    {"tblP length 4", [] { return FindNameCounted(WTEXT("tblPr"), 4, kElementNames); }, -1},
    {"xfrmx length 5", [] { return FindNameCounted(WTEXT("xfrmx"), 5, kElementNames); }, -1},
    {"first entry", [] { return FindName(WTEXT("AlternateContent"), kElementNames); }, 0},
    {"last entry", [] { return FindName(WTEXT("xfrm"), kElementNames); }, 339},
    {"before the first", [] { return FindName(WTEXT("A"), kElementNames); }, -1},
    {"after the last", [] { return FindName(WTEXT("zz"), kElementNames); }, -1},
    {"attribute y", [] { return FindName(WTEXT("y"), kAttributeNames); }, 240},
    {"main namespace",
     [] {
       return FindNameCountedStrided(kMainNamespace, std::size(kMainNamespace) - 1,
                                     kNamespaceTable);
     },
     17},
    {"main namespace with a slash",
     [] {
       return FindNameCountedStrided(kMainNamespaceSlash, std::size(kMainNamespaceSlash) - 1,
                                     kNamespaceTable);
     },
     -1},
    {"main namespace terminated", [] { return FindNameStrided(kMainNamespace, kNamespaceTable); },
     17},
    {"checked exact", [] { return FindName(WTEXT("checked"), kElementNames); }, 60},
    {"CHECKED exact", [] { return FindName(WTEXT("CHECKED"), kFoldedNames); }, -1},
    {"CHECKED folded", [] { return FindNameNoCase(WTEXT("CHECKED"), kFoldedNames); }, 1},
    {"zEBRA folded", [] { return FindNameNoCase(WTEXT("zEBRA"), kFoldedNames); }, 2},
    {"Zebra exact in a folded table", [] { return FindName(WTEXT("Zebra"), kFoldedNames); }, -1},
    {"image/jpeg", [] { return FindName(WTEXT("image/jpeg"), ContentTypes()); }, 38},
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
       return FindNameIndexed(WTEXT("date"), std::span<const WCHAR* const>(),
                              std::span<const int32_t>());
     },
     -1},
    {"empty table no case",
     [] { return FindNameNoCase(WTEXT("a"), std::span<const WCHAR* const>()); }, -1},
};

TEST(FindName, LookupCases) {
  for (const LookupCase& c : kLookupCases) EXPECT_EQ(c.lookup(), c.expected) << c.what;
}

// The counted members read exactly the given units: each key here sits in a
// buffer of its own length without a terminator, so reading past it shows
// under AddressSanitizer.
TEST(FindName, CountedKeyIsReadOnlyWithinItsLength) {
  struct Case {
    std::u16string_view name;
    ElementId element;
    NamespaceId ns;
  };
  const Case cases[] = {
      {u"tblPr", 296, -1},
      {u"tbl", 289, -1},
      {u"tb", -1, -1},
      {u"xfrm", 339, -1},
      {u"xfrmx", -1, -1},
      {u"http://www.w3.org/2000/xmlns/", -1, 18},
      {u"urn:schemas-microsoft-com:vml", -1, 25},
  };
  for (const Case& c : cases) {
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
  EXPECT_EQ(FindElementId(WTEXT("x"), 0), -1);
  EXPECT_EQ(FindAttributeId(WTEXT("x"), 0), -1);
  EXPECT_EQ(FindNamespaceId(WTEXT("x"), 0), -1);
}

// --- Keys and named ids -----------------------------------------------------

TEST(NameTables, KeysCombineNamespaceAndName) {
  const auto key = [](const char16_t* element) {
    return MakeElementKey(FindNamespaceId(kMainNamespace, std::size(kMainNamespace) - 1),
                          FindElementId(element, std::char_traits<char16_t>::length(element)));
  };
  EXPECT_EQ(key(u"document"), 1114208);
  EXPECT_EQ(key(u"tbl"), 1114401);
  EXPECT_EQ(key(u"txbxContent"), 1114434);
  EXPECT_EQ(MakeAttributeKey(kNsWordprocessingMain, kAttributeVal), 17 * 65536 + 232);
}

// Every named id is the position of its name.
TEST(NameTables, NamedIdsMatchTheirNames) {
  struct Case {
    std::span<const WCHAR* const> table;
    const WCHAR* name;
    int32_t id;
  };
  const Case cases[] = {
      {kElementNames, WTEXT("AlternateContent"), kElementAlternateContent},
      {kElementNames, WTEXT("Application"), kElementApplication},
      {kElementNames, WTEXT("Properties"), kElementProperties},
      {kElementNames, WTEXT("coreProperties"), kElementCoreProperties},
      {kElementNames, WTEXT("document"), kElementDocument},
      {kElementNames, WTEXT("font"), kElementFont},
      {kElementNames, WTEXT("fonts"), kElementFonts},
      {kElementNames, WTEXT("tbl"), kElementTbl},
      {kElementNames, WTEXT("tblPr"), kElementTblPr},
      {kElementNames, WTEXT("title"), kElementTitle},
      {kElementNames, WTEXT("txbxContent"), kElementTxbxContent},
      {kElementNames, WTEXT("xfrm"), kElementXfrm},
      {kAttributeNames, WTEXT("ContentType"), kAttributeContentType},
      {kAttributeNames, WTEXT("Extension"), kAttributeExtension},
      {kAttributeNames, WTEXT("Id"), kAttributeId},
      {kAttributeNames, WTEXT("PartName"), kAttributePartName},
      {kAttributeNames, WTEXT("Target"), kAttributeTarget},
      {kAttributeNames, WTEXT("TargetMode"), kAttributeTargetMode},
      {kAttributeNames, WTEXT("Type"), kAttributeType},
      {kAttributeNames, WTEXT("name"), kAttributeName},
      {kAttributeNames, WTEXT("val"), kAttributeVal},
      {kAttributeNames, WTEXT("xmlns"), kAttributeXmlns},
      {kAttributeNames, WTEXT("y"), kAttributeY},
      {ContentTypes(), WTEXT("application/html"), 0},
      {ContentTypes(),
       WTEXT("application/vnd.openxmlformats-officedocument.extended-properties+xml"),
       kContentTypeExtendedProperties},
      {ContentTypes(),
       WTEXT("application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"),
       kContentTypeDocumentMain},
      {ContentTypes(),
       WTEXT("application/vnd.openxmlformats-officedocument.wordprocessingml.fontTable+xml"),
       kContentTypeFontTable},
      {ContentTypes(),
       WTEXT("application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml"),
       kContentTypeFooter},
      {ContentTypes(),
       WTEXT("application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml"),
       kContentTypeHeader},
      {ContentTypes(),
       WTEXT("application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml"),
       kContentTypeNumbering},
      {ContentTypes(),
       WTEXT("application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml"),
       kContentTypeSettings},
      {ContentTypes(),
       WTEXT("application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"),
       kContentTypeStyles},
      {ContentTypes(), WTEXT("application/vnd.openxmlformats-package.core-properties+xml"),
       kContentTypeCoreProperties},
      {ContentTypes(), WTEXT("application/vnd.openxmlformats-package.relationships+xml"),
       kContentTypeRelationships},
      {ContentTypes(), WTEXT("application/xml"), kContentTypeXml},
      {ContentTypes(), WTEXT("image/jpeg"), kContentTypeImageJpeg},
      {ContentTypes(), WTEXT("image/png"), kContentTypeImagePng},
      {ContentTypes(), WTEXT("image/x-wmf"), 46},
      {kRelationshipTypeNames, WTEXT("officeDocument/2006/relationships/extended-properties"),
       kRelationshipExtendedProperties},
      {kRelationshipTypeNames, WTEXT("officeDocument/2006/relationships/fontTable"),
       kRelationshipFontTable},
      {kRelationshipTypeNames, WTEXT("officeDocument/2006/relationships/footer"),
       kRelationshipFooter},
      {kRelationshipTypeNames, WTEXT("officeDocument/2006/relationships/header"),
       kRelationshipHeader},
      {kRelationshipTypeNames, WTEXT("officeDocument/2006/relationships/image"),
       kRelationshipImage},
      {kRelationshipTypeNames, WTEXT("officeDocument/2006/relationships/numbering"),
       kRelationshipNumbering},
      {kRelationshipTypeNames, WTEXT("officeDocument/2006/relationships/officeDocument"),
       kRelationshipOfficeDocument},
      {kRelationshipTypeNames, WTEXT("officeDocument/2006/relationships/oleObject"),
       kRelationshipOleObject},
      {kRelationshipTypeNames, WTEXT("officeDocument/2006/relationships/styles"),
       kRelationshipStyles},
      {kRelationshipTypeNames, WTEXT("package/2006/relationships/metadata/core-properties"),
       kRelationshipCoreProperties},
      {kRelationshipTypeNames, WTEXT("package/2006/relationships/metadata/thumbnail"), 83},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindName(c.name, c.table), c.id) << std::u16string(c.name).size();
  }
}

TEST(NameTables, PartNamesFollowTheContentTypes) {
  const std::u16string_view expected[] = {u"/docProps/app.xml", u"/docProps/core.xml",
                                          u"/word/fontTable.xml", u"/word/numbering.xml",
                                          u"/word/styles.xml"};
  const ContentTypeId ids[] = {kPartNameAppProperties, kPartNameCoreProperties, kPartNameFontTable,
                               kPartNameNumbering, kPartNameStyles};
  for (size_t i = 0; i < std::size(ids); ++i) {
    EXPECT_EQ(ids[i], static_cast<ContentTypeId>(47 + i));
    EXPECT_EQ(kContentTypeNames[ids[i]], expected[i]);
  }
}

TEST(NameTables, RelationshipTypeBase) {
  EXPECT_EQ(std::u16string_view(kRelationshipTypeBase), u"http://schemas.openxmlformats.org/");
  EXPECT_EQ(std::char_traits<char16_t>::length(kRelationshipTypeBase), kRelationshipTypeBaseLength);
}

// The 16 prefixed namespaces carry the prefix of their record, which points
// into kNamespacePrefixes; the other 10 have none.
TEST(NameTables, NamespacePrefixes) {
  const char16_t* const expected[kNamespaceCount] = {
      u"dcmitype", u"dc",  u"dcterms", u"a",    u"pic",  u"wp",   nullptr, u"vt",   nullptr,
      nullptr,     u"r",   u"s",       nullptr, nullptr, u"cp",   nullptr, nullptr, u"w",
      nullptr,     u"xsi", u"xml",     nullptr, u"o",    nullptr, u"w10",  u"v"};
  std::vector<int> uses(kNamespacePrefixCount, 0);
  for (size_t id = 0; id < kNamespaceCount; ++id) {
    const WCHAR* prefix = kNamespaceTable[id].prefix;
    if (expected[id] == nullptr) {
      EXPECT_EQ(prefix, nullptr) << id;
      continue;
    }
    ASSERT_NE(prefix, nullptr) << id;
    EXPECT_EQ(std::u16string_view(prefix), expected[id]) << id;
    const int32_t slot = FindName(prefix, kNamespacePrefixes);
    ASSERT_GE(slot, 0) << id;
    EXPECT_EQ(kNamespacePrefixes[slot], prefix) << "points into the prefix table: " << id;
    ++uses[slot];
  }
  for (size_t slot = 0; slot < kNamespacePrefixCount; ++slot) EXPECT_EQ(uses[slot], 1) << slot;
}

// --- Names as the XML parser delivers them ----------------------------------

// Collects the keys of every element and attribute a SAX2 parse reports, and
// the namespace declarations it sees.
struct Collected {
  std::vector<ElementKey> elements;
  std::vector<AttributeKey> attributes;
  std::vector<std::u16string> content_types;
  std::vector<std::pair<std::string, NamespaceId>> declarations;
  bool failed = false;
};

void OnStartElement(void* context, const xmlChar* localname, const xmlChar* /*prefix*/,
                    const xmlChar* uri, int namespace_count, const xmlChar** namespaces,
                    int attribute_count, int /*defaulted*/, const xmlChar** attributes) {
  auto* out = static_cast<Collected*>(context);
  const std::u16string local = Widen(localname);
  out->elements.push_back(
      MakeElementKey(NamespaceOf(uri), FindElementId(local.data(), local.size())));
  for (int i = 0; i < namespace_count; ++i) {
    const xmlChar* prefix = namespaces[2 * i];
    out->declarations.emplace_back(prefix ? reinterpret_cast<const char*>(prefix) : "",
                                   NamespaceOf(namespaces[2 * i + 1]));
  }
  // Attributes come as five pointers: local name, prefix, URI, value start, value end.
  for (int i = 0; i < attribute_count; ++i) {
    const xmlChar** attribute = attributes + 5 * i;
    const std::u16string name = Widen(attribute[0]);
    const NamespaceId ns = attribute[2] ? NamespaceOf(attribute[2]) : -2;
    out->attributes.push_back(MakeAttributeKey(ns, FindAttributeId(name.data(), name.size())));
    if (name == u"ContentType") {
      const std::string value(reinterpret_cast<const char*>(attribute[3]),
                              reinterpret_cast<const char*>(attribute[4]));
      out->content_types.push_back(Widen(reinterpret_cast<const xmlChar*>(value.c_str())));
    }
  }
}

Collected Parse(const std::string& xml) {
  xmlSAXHandler handler{};
  handler.initialized = XML_SAX2_MAGIC;
  handler.startElementNs = OnStartElement;
  handler.serror = [](void* context, auto /*error*/) {
    static_cast<Collected*>(context)->failed = true;
  };
  Collected out;
  const int rc = xmlSAXUserParseMemory(&handler, &out, xml.data(), static_cast<int>(xml.size()));
  EXPECT_EQ(rc, 0);
  EXPECT_FALSE(out.failed);
  return out;
}

constexpr ElementKey W(ElementId id) { return 17 * 65536 + id; }

TEST(NameTablesXml, ContentTypesPart) {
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
  const ElementKey types = 12 * 65536 + 11, dflt = 12 * 65536 + 3, over = 12 * 65536 + 7;
  EXPECT_EQ(got.elements,
            (std::vector<ElementKey>{types, dflt, dflt, dflt, dflt, over, over, over, over, over}));
  // Unprefixed attributes have no namespace (-2): Extension 2, ContentType 0, PartName 7.
  const AttributeKey extension = -2 * 65536 + 2, content_type = -2 * 65536 + 0,
                     part_name = -2 * 65536 + 7;
  std::vector<AttributeKey> expected_attributes;
  for (int i = 0; i < 4; ++i)
    expected_attributes.insert(expected_attributes.end(), {extension, content_type});
  for (int i = 0; i < 5; ++i)
    expected_attributes.insert(expected_attributes.end(), {part_name, content_type});
  EXPECT_EQ(got.attributes, expected_attributes);

  std::vector<ContentTypeId> ids;
  for (const std::u16string& type : got.content_types)
    ids.push_back(FindContentTypeId(type.c_str()));
  EXPECT_EQ(ids, (std::vector<ContentTypeId>{34, 35, 38, 46, 18, 27, 30, 13, -1}));
}

TEST(NameTablesXml, DocumentPart) {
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
  const ElementKey v = 25 * 65536, mc = 6 * 65536;
  // An unknown local name gets element id -1; an element outside every
  // namespace gets namespace id -1 from the lookup of its empty URI.
  const std::vector<ElementKey> expected = {
      W(96),  W(41),   W(210),  W(212), W(163), W(235), W(237), W(29),  W(286), W(235),
      W(224), v + 257, v + 309, W(322), W(210), mc + 0, mc + 2, mc + 4, W(-1),  -65536 + 210,
      W(289), W(296),  W(318),  W(303), W(306), W(210), W(254), W(221)};
  EXPECT_EQ(got.elements, expected);
  EXPECT_EQ(got.elements[0], 1114208);
  EXPECT_EQ(got.elements[13], 1114434);
  EXPECT_EQ(got.elements[20], 1114401);
  // mc:Ignorable (4), w:val (232), xml:space (194) in the namespace the parser
  // itself reports for the reserved prefix xml.
  EXPECT_EQ(got.attributes, (std::vector<AttributeKey>{6 * 65536 + 4, W(232), 20 * 65536 + 194}));
}

// Every namespace URI of the table matches a declaration written the way
// documents spell it; the XML namespace comes from the parser itself.
TEST(NameTablesXml, NamespaceDeclarations) {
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
      {"dcmitype", 0}, {"dc", 1},  {"dcterms", 2}, {"a", 3},    {"pic", 4},  {"wp", 5},
      {"mc", 6},       {"vt", 7},  {"ep", 8},      {"m", 9},    {"r", 10},   {"s", 11},
      {"ct", 12},      {"ds", 13}, {"cp", 14},     {"rel", 15}, {"sl", 16},  {"w", 17},
      {"xsi", 19},     {"x", 21},  {"o", 22},      {"p", 23},   {"w10", 24}, {"v", 25}};
  EXPECT_EQ(got.declarations, expected);
  ASSERT_EQ(got.attributes.size(), 1u);
  EXPECT_EQ(got.attributes[0], MakeAttributeKey(kNsXml, 194));
  EXPECT_EQ(NamespaceOf(XML_XML_NAMESPACE), kNsXml);
  // The namespace of namespace declarations is never reported by the parser.
  const std::u16string_view xmlns = u"http://www.w3.org/2000/xmlns/";
  EXPECT_EQ(FindNamespaceId(xmlns.data(), xmlns.size()), kNsXmlns);
}

}  // namespace
