// OpcPackage: the package being exported, as an object model built before
// anything is stored: its parts in creation order, the package-level
// relationships and the ZIP container that Write finally fills.
#ifndef ZR_EXPORT_PACKAGE_OPC_PACKAGE_H_
#define ZR_EXPORT_PACKAGE_OPC_PACKAGE_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "com.h"
#include "export/package/opc_part.h"
#include "export/package/opc_relationship.h"
#include "export/package/part_uri.h"
#include "export/xml/xml_writer_node.h"
#include "runtime/names/name_tables.h"
#include "runtime/text/wide_string.h"
#include "win32.h"
#include "zip/zip_package.h"

class OpcPackage {
 public:
  using PartList = std::vector<std::unique_ptr<OpcPart>>;
  using RelationshipList = std::vector<std::unique_ptr<OpcRelationship>>;

  // An empty package with its container. Throws std::bad_alloc.
  static std::unique_ptr<OpcPackage> Create();

  OpcPackage() = default;
  // Destroys the parts, then the package relationships, then the container.
  ~OpcPackage();
  OpcPackage(const OpcPackage&) = delete;
  OpcPackage& operator=(const OpcPackage&) = delete;

  // Makes a new, empty container.
  void CreateZip();

  // Appends a new part named `name` (kind 0) with the content type (0..46)
  // and returns it; an XML part gets its element tree (root node and
  // DOM document). Null for another content type. Names are not tested for
  // uniqueness here: two parts with one name make Write fail. Throws
  // std::bad_alloc, or what creating the tree throws.
  OpcPart* AddPart(const PartUri& name, ContentTypeId content_type);

  // Appends a package relationship (source "/") to `target` with the mode (0
  // external, 1 internal), the type (0..83) and the id (0: the next id of
  // the process). Null, adding nothing, for another mode or type.
  OpcRelationship* AddRelationship(const PartUri& target, int32_t target_mode,
                                   RelationshipTypeId type, int32_t id = 0);

  // Stores the whole package into the container, once: "[Content_Types].xml"
  // (twelve Defaults, one Override per non-binary part in creation order),
  // "_rels/.rels", a relationships entry per part with relationships, each
  // XML part's saved tree and each binary part's bytes, all deflated. XML
  // trees are saved as they stand: their writers finish them. Sets
  // written() on success. Every failure throws and leaves the entries
  // already added and written() clear:
  //  - CFError 9 (Internal) when the package was written before;
  //  - CFError 5 (WriteFailed) when the package has no parts or no package
  //    relationships, an entry name is empty or present already, an XML
  //    part's tree has no root element or was never finished, a binary part
  //    has no data, a relationship's type is outside the table or its
  //    target text comes out empty, a part with relationships has no file
  //    name, a saved tree's stream is missing, above 32 bits or cannot be
  //    read, or an entry's bytes cannot be deflated;
  //  - CFError 9, or 3 when memory runs out, for failed DOM and stream
  //    calls, and CFError 9 for a relationship without id;
  //  - std::bad_alloc when memory runs out (also inside deflate).
  void Write();

  // When `*cell` is null, the package has been written and it has a
  // container: saves the ZIP file into a new movable block stored in
  // `*cell` (owned by the caller) and returns its size. Otherwise, or when
  // the block cannot be made, 0 with `*cell` unchanged.
  uint32_t SaveZip(HGLOBAL* cell);

  const PartList& parts() const { return m_parts; }
  const RelationshipList& relationships() const { return m_relationships; }
  ZipPackage* zip() const { return m_zip.get(); }
  bool written() const { return m_written; }

  // Steps of Write. The content-type tree goes into `*tree`; without parts
  // the cell is left empty (any tree in it destroyed).
  void BuildContentTypeDefaults(std::unique_ptr<XmlWriterNode>* tree);
  void BuildContentTypeOverrides(std::unique_ptr<XmlWriterNode>* tree);
  // Stores "_rels/.rels" and the relationships entries of the parts. Throws
  // CFError 5 when there are no package relationships or an entry cannot be
  // built, named or added.
  void WriteRelationshipParts();
  // Deflates the bytes of the saved tree in `*stream_cell` into `part` and
  // releases the stream (the cell is cleared on every exit). Throws CFError
  // 5 for an empty cell, a stream above 32 bits, memory that cannot be read
  // or a deflate that fails; std::bad_alloc when deflate runs out of memory;
  // CFError 9 or 3 when the stream's state or memory cannot be had.
  void AddDomEntry(Part& part, IStream** stream_cell);

 private:
  // Names `entry` and hands it to the container; throws CFError 5 when
  // refused.
  void AddEntry(Part& entry, WideStringView name);

  RelationshipList m_relationships;
  PartList m_parts;
  std::unique_ptr<ZipPackage> m_zip;
  bool m_written = false;
};

#endif  // ZR_EXPORT_PACKAGE_OPC_PACKAGE_H_
