/*
 * Gathers the parts and package relationships of an export and hands out the finished ZIP. The
 * model is filled first, Write turns it into container entries, and SaveZip gives out a block only
 * once Write has set m_written.
 */
#include "export/package/opc_package.h"

std::unique_ptr<OpcPackage> OpcPackage::Create() {
  auto package = std::make_unique<OpcPackage>();
  package->CreateZip();
  return package;
}

OpcPackage::~OpcPackage() {
  m_parts.clear();
  m_relationships.clear();
  m_zip.reset();
}

void OpcPackage::CreateZip() { m_zip = std::make_unique<ZipPackage>(); }

OpcPart* OpcPackage::AddPart(const PartUri& name, ContentTypeId content_type) {
  // Only the content types of the table can be written into
  // "[Content_Types].xml"; -3..-1 name no entry and are refused.
  if (content_type < 0 || static_cast<size_t>(content_type) >= kContentTypeCount) return nullptr;
  m_parts.reserve(m_parts.size() + 1);
  m_parts.push_back(OpcPart::Create(this, name, content_type));
  return m_parts.back().get();
}

OpcRelationship* OpcPackage::AddRelationship(const PartUri& target, int32_t target_mode,
                                             RelationshipTypeId type, int32_t id) {
  if (!OpcRelationship::IsWritable(target_mode, type)) return nullptr;
  PartUri source;
  source.Assign(WTEXT("/"));
  source.m_kind = PartUri::kExternal;
  // The list grows before Make draws an id, so a failed growth uses up no id.
  m_relationships.reserve(m_relationships.size() + 1);
  m_relationships.push_back(OpcRelationship::Make(this, source, target, target_mode, type, id));
  return m_relationships.back().get();
}

uint32_t OpcPackage::SaveZip(HGLOBAL* cell) {
  if (*cell != nullptr || !m_written || !m_zip) return 0;
  HGLOBAL block = nullptr;
  const uint32_t size = m_zip->SaveToGlobal(&block);
  if (size == 0 || block == nullptr) {
    if (block != nullptr) GlobalFree(block);
    return 0;
  }
  *cell = block;
  return size;
}
