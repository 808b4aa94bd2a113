/*
 * Holds the content of one part until the package is written. Create builds an element tree for
 * XML content types, while bytes are attached at most once, either borrowed through SetData or
 * owned through TakeBuffer. Both end in the same m_data and m_size pair, which GetData hands to
 * OpcPackage::Write.
 */
#include "export/package/opc_part.h"

#include <climits>

bool OpcPart::IsXmlContentType(ContentTypeId content_type) {
  return StorageOfContentType(content_type) == PartStorage::kXml;
}

bool OpcPart::IsBinaryContentType(ContentTypeId content_type) {
  return StorageOfContentType(content_type) == PartStorage::kBinary;
}

std::unique_ptr<OpcPart> OpcPart::Create(OpcPackage* package, const PartUri& name,
                                         ContentTypeId content_type) {
  auto part = std::make_unique<OpcPart>(package, name, content_type);
  part->CreateDom();
  return part;
}

OpcPart::OpcPart(OpcPackage* package, const PartUri& name, ContentTypeId content_type)
    : m_package(package), m_name(name), m_contentType(content_type) {}

OpcPart::~OpcPart() {
  m_relationships.clear();
  m_root.reset();
  m_buffer.Release();
}

void OpcPart::CreateDom() {
  if (!IsXmlContentType(m_contentType)) return;
  m_root = XmlWriterNode::NewRoot(this);
}

bool OpcPart::SetData(std::span<const uint8_t> data) {
  // The upper bound keeps the cast to the 32-bit m_size exact.
  if (m_data != nullptr || data.data() == nullptr || data.empty() ||
      data.size() > static_cast<size_t>(INT32_MAX))
    return false;
  m_data = data.data();
  m_size = static_cast<int32_t>(data.size());
  return true;
}

bool OpcPart::TakeBuffer(SharedBuffer& buffer) {
  if (m_data != nullptr || buffer.data == nullptr || buffer.length == 0 ||
      buffer.length > static_cast<uint32_t>(INT32_MAX))
    return false;
  m_buffer = std::move(buffer);
  // The address is taken from m_buffer because the move has emptied `buffer`.
  m_data = m_buffer.data;
  m_size = static_cast<int32_t>(m_buffer.length);
  return true;
}

bool OpcPart::GetData(const uint8_t** data, int32_t* size) const {
  // A true result does not mean that there are bytes: without attached data the cells stay as they
  // were, so the caller must test the pointer as well.
  if (*data != nullptr) return false;
  if (m_data != nullptr) {
    *data = m_data;
    *size = m_size;
  }
  return true;
}

OpcRelationship* OpcPart::AddRelationship(const PartUri& target, int32_t target_mode,
                                          RelationshipTypeId type, int32_t id) {
  if (!OpcRelationship::IsWritable(target_mode, type)) return nullptr;
  m_relationships.reserve(m_relationships.size() + 1);
  // The part's own name becomes the source, whose directory is later the base for relative
  // targets.
  m_relationships.push_back(
      OpcRelationship::Make(m_package, m_name, target, target_mode, type, id));
  return m_relationships.back().get();
}

bool OpcPart::HasRelationshipId(int32_t id) const {
  // In AddRelationship 0 asks for a new id, so it is never one to look up.
  if (id == 0) return false;
  for (const auto& relationship : m_relationships)
    if (relationship->Id(0) == id) return true;
  return false;
}
