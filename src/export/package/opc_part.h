// OpcPart: one part of the package being exported: its name, its own
// relationships, and either the root of its element tree (XML content
// types) or the bytes to store (binary content types).
#ifndef ZR_EXPORT_PACKAGE_OPC_PART_H_
#define ZR_EXPORT_PACKAGE_OPC_PART_H_

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "export/package/opc_relationship.h"
#include "export/package/part_uri.h"
#include "export/xml/xml_writer_node.h"
#include "runtime/memory/shared_buffer.h"
#include "runtime/names/name_tables.h"

class OpcPackage;

class OpcPart {
 public:
  using RelationshipList = std::vector<std::unique_ptr<OpcRelationship>>;

  // True for the content types whose parts are element trees (PartStorage
  // kXml in content_type_names.inc).
  static bool IsXmlContentType(ContentTypeId content_type);
  // True for the content types whose parts carry bytes (PartStorage kBinary:
  // embedded objects and pictures).
  static bool IsBinaryContentType(ContentTypeId content_type);

  // A new part: the constructor, then CreateDom. Throws std::bad_alloc or
  // what the tree's creation throws (nothing is left behind).
  static std::unique_ptr<OpcPart> Create(OpcPackage* package, const PartUri& name,
                                         ContentTypeId content_type);

  // Copies the name; no relationships, no tree, no data.
  OpcPart(OpcPackage* package, const PartUri& name, ContentTypeId content_type);
  // Destroys the relationships and the tree, and releases the buffer.
  ~OpcPart();
  OpcPart(const OpcPart&) = delete;
  OpcPart& operator=(const OpcPart&) = delete;

  // For an XML content type, creates the root node and its DOM document
  // (XmlWriterNode::NewRoot); other types get none.
  void CreateDom();
  // The root of the element tree, or null. Part writers create the root
  // element themselves and finish the tree when it is built.
  XmlWriterNode* GetRoot() const { return m_root.get(); }
  bool IsBinary() const { return IsBinaryContentType(m_contentType); }

  // Attaches borrowed bytes, which must stay valid until the package is
  // written. False, changing nothing, when data is attached already, `data`
  // is empty or longer than INT32_MAX.
  bool SetData(std::span<const uint8_t> data);
  // Moves `buffer` into the part (the caller's holder is left empty) and
  // attaches its bytes. False, changing nothing, when data is attached
  // already, the buffer is empty or longer than INT32_MAX.
  bool TakeBuffer(SharedBuffer& buffer);
  // False when `*data` is already non-null. Otherwise writes the attached
  // data's address and size into the cells (when data is attached; else
  // they stay null and 0) and returns true.
  bool GetData(const uint8_t** data, int32_t* size) const;
  bool HasData() const { return m_data != nullptr; }

  // Appends a relationship from this part to `target` with the mode (0
  // external, 1 internal), the type (0..83) and the id (0: the next id of
  // the process). Null, adding nothing, for another mode or type. Throws
  // std::bad_alloc.
  OpcRelationship* AddRelationship(const PartUri& target, int32_t target_mode,
                                   RelationshipTypeId type, int32_t id = 0);
  // True when a relationship of this part has the id; false for 0.
  bool HasRelationshipId(int32_t id) const;

  OpcPackage* package() const { return m_package; }
  const PartUri& name() const { return m_name; }
  const RelationshipList& relationships() const { return m_relationships; }
  ContentTypeId content_type() const { return m_contentType; }

 private:
  OpcPackage* m_package = nullptr;  // borrowed
  PartUri m_name;
  RelationshipList m_relationships;
  std::unique_ptr<XmlWriterNode> m_root;
  const uint8_t* m_data = nullptr;
  int32_t m_size = 0;
  SharedBuffer m_buffer;
  ContentTypeId m_contentType = -1;
};

#endif  // ZR_EXPORT_PACKAGE_OPC_PART_H_
