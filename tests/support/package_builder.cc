/*
 * Collects named parts in a vector and turns them into a ZIP archive, with helpers that put
 * together the XML of the fixed parts. The vector's order is the order of the entries. The content
 * types part can stay empty until Recipe, which then generates it from the declarations gathered
 * so far; Build only passes the recipe on to BuildZip.
 */
#include "support/package_builder.h"

#include <cstring>
#include <stdexcept>

#include "support/wine.h"

namespace {

// The value goes in unchanged, so the caller must have escaped any quote, ampersand or "<" in it.
std::string Attribute(const std::string& name, const std::string& value) {
  return " " + name + "=\"" + value + "\"";
}

}  // namespace

std::string ContentTypesXml(const std::vector<ContentTypeDeclaration>& defaults,
                            const std::vector<ContentTypeDeclaration>& overrides) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">";
  for (const auto& [extension, type] : defaults) {
    xml += "<Default" + Attribute("Extension", extension) + Attribute("ContentType", type) + "/>";
  }
  for (const auto& [part, type] : overrides) {
    xml += "<Override" + Attribute("PartName", part) + Attribute("ContentType", type) + "/>";
  }
  return xml + "</Types>";
}

std::string RelationshipsXml(const std::vector<RelationshipSpec>& relationships) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  for (const RelationshipSpec& r : relationships) {
    xml += "<Relationship" + Attribute("Id", r.id) + Attribute("Type", r.type) +
           Attribute("Target", r.target);
    if (!r.targetMode.empty()) xml += Attribute("TargetMode", r.targetMode);
    xml += "/>";
  }
  return xml + "</Relationships>";
}

std::string DocumentXml(const std::string& body) {
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>") +
         "<w:document xmlns:w=\"" + package_text::kWordNamespace + "\" xmlns:r=\"" +
         package_text::kRelationshipsNamespace + "\"><w:body>" + body + "</w:body></w:document>";
}

PackageBuilder PackageBuilder::MinimalDocument(const std::string& body) {
  PackageBuilder builder;
  builder.m_generatedContentTypes = true;
  builder.m_defaults = {{"rels", package_text::kRelationshipsType}, {"xml", "application/xml"}};
  builder.m_overrides = {{"/word/document.xml", package_text::kDocumentMainType}};
  // An empty text marks the part as generated and holds its place as the first entry, while later
  // overrides can still be added.
  builder.Set("[Content_Types].xml", "");
  builder.Set("_rels/.rels",
              RelationshipsXml(
                  {{"rId1", std::string(package_text::kRelationshipTypeBase) + "officeDocument",
                    "word/document.xml", ""}}));
  builder.Set("word/document.xml", DocumentXml(body));
  return builder;
}

// Replacing keeps the part's place in the archive. Setting a text other than the empty one for
// "[Content_Types].xml" turns its generation off.
PackageBuilder& PackageBuilder::Set(const std::string& name, const std::string& content) {
  for (auto& part : m_parts) {
    if (part.first == name) {
      part.second = content;
      return *this;
    }
  }
  m_parts.emplace_back(name, content);
  return *this;
}

// An unknown name is no error. A part that is removed and then set again moves to the end.
PackageBuilder& PackageBuilder::Remove(const std::string& name) {
  for (auto it = m_parts.begin(); it != m_parts.end(); ++it) {
    if (it->first == name) {
      m_parts.erase(it);
      break;
    }
  }
  return *this;
}

PackageBuilder& PackageBuilder::AddOverride(const std::string& part_name,
                                            const std::string& content_type) {
  // Only MinimalDocument turns generation on; in another builder the override would be lost
  // silently, hence the exception.
  if (!m_generatedContentTypes) throw std::logic_error("no generated content types");
  m_overrides.emplace_back(part_name, content_type);
  return *this;
}

ZipArchiveRecipe PackageBuilder::Recipe() const {
  ZipArchiveRecipe recipe;
  for (const auto& [name, content] : m_parts) {
    std::string text = content;
    // Works on a copy, so the stored part stays empty and a later call picks up overrides added in
    // between.
    if (m_generatedContentTypes && name == "[Content_Types].xml" && text.empty()) {
      text = ContentTypesXml(m_defaults, m_overrides);
    }
    // The first character decides what counts as XML; content that starts with anything else, a
    // byte order mark included, goes in as it is.
    if (!text.empty() && text.front() == '<') text = ForWineSaxReader(text);
    recipe.entries.push_back(Entry(name, BytesOf(text)));
  }
  return recipe;
}

Bytes PackageBuilder::Build() const { return BuildZip(Recipe()); }

HGLOBAL BytesToGlobal(const Bytes& bytes) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  // Null means that the allocation failed. Empty input skips the copy, as a movable block of size
  // 0 has no memory to lock.
  if (block == nullptr) return nullptr;
  if (!bytes.empty()) {
    void* data = GlobalLock(block);
    std::memcpy(data, bytes.data(), bytes.size());
    GlobalUnlock(block);
  }
  return block;
}
