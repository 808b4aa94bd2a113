// Small WordprocessingML packages built in memory from XML strings, for
// tests: the parts are written into a ZIP archive (deflated) in the order
// they were set.
#ifndef ZR_TESTS_SUPPORT_PACKAGE_BUILDER_H_
#define ZR_TESTS_SUPPORT_PACKAGE_BUILDER_H_

#include <string>
#include <utility>
#include <vector>

#include "support/zip_fixture.h"
#include "win32.h"

// Namespace names and type names that test packages use.
namespace package_text {

inline constexpr const char* kWordNamespace =
    "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr const char* kRelationshipsNamespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr const char* kDocumentMainType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
inline constexpr const char* kTemplateMainType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml";
inline constexpr const char* kSettingsType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml";
inline constexpr const char* kStylesType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml";
inline constexpr const char* kHeaderType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml";
inline constexpr const char* kCorePropertiesType =
    "application/vnd.openxmlformats-package.core-properties+xml";
inline constexpr const char* kExtendedPropertiesType =
    "application/vnd.openxmlformats-officedocument.extended-properties+xml";
inline constexpr const char* kRelationshipsType =
    "application/vnd.openxmlformats-package.relationships+xml";
// The common start of every relationship type name.
inline constexpr const char* kRelationshipTypeBase =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

}  // namespace package_text

// One Default ("xml", type) or Override ("/word/document.xml", type).
using ContentTypeDeclaration = std::pair<std::string, std::string>;

// "[Content_Types].xml" with the declarations in the order given.
std::string ContentTypesXml(const std::vector<ContentTypeDeclaration>& defaults,
                            const std::vector<ContentTypeDeclaration>& overrides);

struct RelationshipSpec {
  std::string id;
  std::string type;  // the whole type name
  std::string target;
  std::string targetMode;  // empty: no TargetMode attribute
};

// A relationships part with the relationships in the order given.
std::string RelationshipsXml(const std::vector<RelationshipSpec>& relationships);

// A w:document whose w:body holds `body` (the w: and r: prefixes bound).
std::string DocumentXml(const std::string& body);

class PackageBuilder {
 public:
  // A package of "[Content_Types].xml" (Defaults for rels and xml, an
  // Override for /word/document.xml), "_rels/.rels" with the officeDocument
  // relationship and "word/document.xml" with `body` in its w:body.
  static PackageBuilder MinimalDocument(const std::string& body = "<w:p/>");

  // Sets the part `name` (without leading "/"), replacing one of that name.
  PackageBuilder& Set(const std::string& name, const std::string& content);
  PackageBuilder& Remove(const std::string& name);
  // Adds an Override to the "[Content_Types].xml" of MinimalDocument.
  PackageBuilder& AddOverride(const std::string& part_name, const std::string& content_type);

  // The archive recipe of the package, one deflated entry per part, for a
  // test that alters an entry before BuildZip.
  ZipArchiveRecipe Recipe() const;
  Bytes Build() const;

 private:
  std::vector<std::pair<std::string, std::string>> m_parts;
  std::vector<ContentTypeDeclaration> m_defaults;
  std::vector<ContentTypeDeclaration> m_overrides;
  bool m_generatedContentTypes = false;
};

// A new movable global block holding `bytes`; the caller frees it.
HGLOBAL BytesToGlobal(const Bytes& bytes);

#endif  // ZR_TESTS_SUPPORT_PACKAGE_BUILDER_H_
