/*
 * Turns the package model into ZIP entries. Write stores the content types first, then the
 * relationships entries, the XML parts and last the binary parts. Trees share one path: once
 * finished they are saved to a stream, AddDomEntry deflates the stream into a ZIP part, and
 * AddEntry names that part and moves it into the container. Binary bytes skip the stream and are
 * deflated straight from the part. A step that fails throws, and m_written is set only at the very
 * end.
 */
#include "export/package/package_writer.h"

#include <new>
#include <string>

#include "export/package/opc_package.h"
#include "export/xml/xml_writer_node.h"
#include "runtime/filter_error.h"
#include "runtime/memory/global_block.h"
#include "runtime/names/name_tables.h"
#include "runtime/text/wide_string.h"

namespace {

// The Default entries of "[Content_Types].xml", always all of them, in this
// order.
struct ContentTypeDefault {
  // Without the dot and in lower case, as DefaultCovers compares it.
  const WCHAR* extension;
  const WCHAR* contentType;
};
constexpr ContentTypeDefault kContentTypeDefaults[] = {
    {WTEXT("rels"), WTEXT("application/vnd.openxmlformats-package.relationships+xml")},
    {WTEXT("xml"), WTEXT("application/xml")},
    {WTEXT("jpeg"), WTEXT("image/jpeg")},
    {WTEXT("jpg"), WTEXT("image/jpeg")},
    {WTEXT("bmp"), WTEXT("image/x-bmp")},
    {WTEXT("gif"), WTEXT("image/gif")},
    {WTEXT("png"), WTEXT("image/png")},
    {WTEXT("tiff"), WTEXT("image/tiff")},
    {WTEXT("tif"), WTEXT("image/tiff")},
    {WTEXT("wmf"), WTEXT("image/x-wmf")},
    {WTEXT("emf"), WTEXT("image/x-emf")},
    {WTEXT("bin"), WTEXT("application/vnd.openxmlformats-officedocument.oleObject")},
};

// True when a Default entry gives the part `name` the content type `type`
// by its extension.
bool DefaultCovers(WideStringView name, ContentTypeId type) {
  const size_t dot = name.rfind(WTEXT('.'));
  if (dot == WideStringView::npos) return false;
  const WideStringView extension = name.substr(dot + 1);
  // The type is used as an index unchecked, so the caller must pass one of the table.
  const WideStringView content_type = kContentTypeNames[static_cast<size_t>(type)];
  // For "/word/media/image1.png" the extension is "png", which covers the part only if its content
  // type is "image/png". The comparison is case-sensitive: "PNG" matches no entry, and such a part
  // gets an Override.
  for (const ContentTypeDefault& entry : kContentTypeDefaults) {
    if (extension == entry.extension && content_type == entry.contentType) return true;
  }
  return false;
}

// A stream cell released on every road out of a scope.
class StreamCell {
 public:
  StreamCell() = default;
  ~StreamCell() {
    if (m_stream != nullptr) m_stream->Release();
  }
  StreamCell(const StreamCell&) = delete;
  StreamCell& operator=(const StreamCell&) = delete;
  // Gives out the address of the owned pointer, so a call can store its stream here directly.
  // AddDomEntry clears the pointer when it takes the stream over, which keeps the destructor from
  // releasing it a second time.
  IStream** cell() { return &m_stream; }

 private:
  IStream* m_stream = nullptr;
};

}  // namespace

WideString FormatRelationshipId(int32_t id) {
  const std::string digits = std::to_string(id);
  WideString text = WTEXT("rId");
  // The test keeps the unsigned subtraction from wrapping for numbers above five digits. 42 has
  // two digits, so three zeros go in front: "rId00042".
  if (digits.size() < 5) text.append(5 - digits.size(), WTEXT('0'));
  text.append(digits.begin(), digits.end());
  return text;
}

void ReplaceAll(WideStringView find, WideStringView replacement, WideString& text) {
  // An empty `find` would match without ever moving `start`, and the loop would not end.
  if (find.empty()) return;
  WideString result;
  size_t start = 0;
  for (size_t found = text.find(find); found != WideString::npos; found = text.find(find, start)) {
    result.append(text, start, found - start);
    result.append(replacement);
    // The search goes on in the unchanged `text` behind the match. Replacing " " by "%20" in "a b"
    // finds the space at 1, copies "a" and "%20", and sets start to 2; the tail "b" follows after
    // the loop.
    start = found + find.size();
  }
  result.append(text, start, WideString::npos);
  text.swap(result);
}

WideString RelationshipTargetText(const PartUri& source, const PartUri& target,
                                  int32_t target_mode) {
  // An external target does not use the base in its text, yet a source part without a directory
  // still gives an empty result for it.
  const WideString& base = source.m_text == WTEXT("/") ? source.m_text : source.m_directory;
  if (base.empty()) return WideString();
  if (target.m_kind != PartUri::kPartName && target.m_kind != PartUri::kExternal)
    return WideString();
  WideString result;
  // From "/word/document.xml" the base is "/word/", so the internal target
  // "/word/media/image1.png" becomes "media/image1.png". From the package the base is "/", and
  // "/word/document.xml" becomes "word/document.xml". A target equal to the base leaves nothing
  // and so counts as a failure too.
  if (target_mode == OpcRelationship::kExternal) {
    result = target.m_text;
  } else if (target_mode == OpcRelationship::kInternal) {
    // The target must lie under the source's directory; a base found further
    // in would give a wrong relative name.
    if (target.m_text.compare(0, base.size(), base) == 0)
      result = target.m_text.substr(base.size());
  }
  if (!result.empty()) ReplaceAll(WTEXT(" "), WTEXT("%20"), result);
  return result;
}

void BuildRelationshipsDom(const std::vector<std::unique_ptr<OpcRelationship>>& list,
                           IStream** stream_cell) {
  if (list.empty()) return;
  std::unique_ptr<XmlWriterNode> root = XmlWriterNode::NewRoot(nullptr);
  root->CreateRootElement(kElementRelationships, nullptr,
                          kNamespaceTable[kNsPackageRelationships].name);
  for (const auto& relationship : list) {
    // m_type is a public field that indexes the name table below, so it is tested here again
    // although Make has tested it before.
    if (relationship->m_type < 0 ||
        static_cast<size_t>(relationship->m_type) >= kRelationshipTypeCount)
      ThrowCFError(FilterError::WriteFailed);
    const WideString target = RelationshipTargetText(relationship->m_source, relationship->m_target,
                                                     relationship->m_targetMode);
    if (target.empty()) ThrowCFError(FilterError::WriteFailed);
    WideString type = kRelationshipTypeBase;
    type += kRelationshipTypeNames[relationship->m_type];
    XmlWriterNode* child = root->AddChild(kElementRelationship);
    child->SetStringAttributeByName(kAttributeNames[kAttributeId], relationship->IdText(0));
    child->SetStringAttributeByName(kAttributeNames[kAttributeType], type);
    child->SetStringAttributeByName(kAttributeNames[kAttributeTarget], target);
    if (relationship->m_targetMode == OpcRelationship::kExternal)
      child->SetStringAttributeByName(kAttributeNames[kAttributeTargetMode], WTEXT("External"));
  }
  // The tree has to be finished before it is saved. Saving comes last, so a throw in the loop
  // leaves the stream cell untouched.
  root->Finish(false);
  root->SaveToStream(stream_cell);
}

void OpcPackage::BuildContentTypeDefaults(std::unique_ptr<XmlWriterNode>* tree) {
  tree->reset();
  if (m_parts.empty()) return;
  // The tree grows in a local and is moved out when complete; a throw half-way destroys it and
  // leaves the cell empty.
  std::unique_ptr<XmlWriterNode> root = XmlWriterNode::NewRoot(nullptr);
  root->CreateRootElement(kElementTypes, nullptr, kNamespaceTable[kNsContentTypes].name);
  for (const ContentTypeDefault& entry : kContentTypeDefaults) {
    XmlWriterNode* child = root->AddChild(kElementDefault);
    child->SetStringAttributeByName(kAttributeNames[kAttributeExtension], entry.extension);
    child->SetStringAttributeByName(kAttributeNames[kAttributeContentType], entry.contentType);
  }
  *tree = std::move(root);
}

void OpcPackage::BuildContentTypeOverrides(std::unique_ptr<XmlWriterNode>* tree) {
  if (m_parts.empty()) {
    tree->reset();
    return;
  }
  // Overrides are added to the tree that BuildContentTypeDefaults made, so that call has to come
  // first.
  if (!*tree) return;
  for (const auto& part : m_parts) {
    // AddPart admits only the content types of the table.
    const ContentTypeId type = part->content_type();
    // A binary part has its content type from the Default of its extension
    // where there is one.
    if (part->IsBinary() && DefaultCovers(part->name().m_text, type)) continue;
    // An Override takes precedence over a Default, which is how an XML part gets its own type in
    // spite of the general "xml" entry.
    XmlWriterNode* child = (*tree)->AddChild(kElementOverride);
    child->SetStringAttributeByName(kAttributeNames[kAttributePartName], part->name().m_text);
    child->SetStringAttributeByName(kAttributeNames[kAttributeContentType],
                                    kContentTypeNames[static_cast<size_t>(type)]);
  }
}

void OpcPackage::AddDomEntry(Part& part, IStream** stream_cell) {
  StreamCell owner;
  *owner.cell() = *stream_cell;
  *stream_cell = nullptr;
  IStream* stream = *owner.cell();
  if (stream == nullptr) ThrowCFError(FilterError::WriteFailed);
  STATSTG stat{};
  // STATFLAG_NONAME leaves out the stream's name, which would otherwise be memory to free here.
  const HRESULT stat_result = stream->Stat(&stat, STATFLAG_NONAME);
  if (FAILED(stat_result)) ThrowCFErrorFromHResult(stat_result, 9);
  if (stat.cbSize.u.HighPart != 0) ThrowCFError(FilterError::WriteFailed);
  const uint32_t size = stat.cbSize.u.LowPart;
  ZipResult result;
  if (size == 0) {
    // An empty stream still passes a valid address, with the length 0.
    static const uint8_t kNoBytes = 0;
    result = part.SetData(&kNoBytes, 0);
  } else {
    HGLOBAL memory = nullptr;
    const HRESULT memory_result = GetHGlobalFromStream(stream, &memory);
    if (FAILED(memory_result)) ThrowCFErrorFromHResult(memory_result, 9);
    // The block may be larger than the content of the stream, so the length comes from Stat, and
    // GlobalSize only confirms that the block holds that many bytes.
    if (memory == nullptr || GlobalSize(memory) < size) ThrowCFError(FilterError::WriteFailed);
    // Borrowed, because GetHGlobalFromStream returns the stream's own handle and not a copy. The
    // bytes are used while the block is locked and `owner` still holds the stream.
    GlobalBlock block(memory, GlobalBlock::Borrowed);
    const auto* bytes = static_cast<const uint8_t*>(block.Lock());
    if (bytes == nullptr) ThrowCFError(FilterError::WriteFailed);
    result = part.SetData(bytes, size);
    block.Unlock();
  }
  if (result == ZipResult::OutOfMemory) throw std::bad_alloc();
  if (result != ZipResult::Ok) ThrowCFError(FilterError::WriteFailed);
}

void OpcPackage::AddEntry(Part& entry, WideStringView name) {
  // The order matters: the name must be set before the entry is moved away, and a refused name
  // leaves the container unchanged.
  if (!m_zip || !entry.SetName(name) || !m_zip->AddPart(std::move(entry))) {
    ThrowCFError(FilterError::WriteFailed);
  }
}

void OpcPackage::WriteRelationshipParts() {
  if (m_relationships.empty()) ThrowCFError(FilterError::WriteFailed);
  {
    StreamCell stream;
    BuildRelationshipsDom(m_relationships, stream.cell());
    Part entry;
    AddDomEntry(entry, stream.cell());
    AddEntry(entry, WTEXT("_rels/.rels"));
  }
  for (const auto& part : m_parts) {
    if (part->relationships().empty()) continue;
    const PartUri& name = part->name();
    // A part whose relationships cannot be stored would leave its r:id
    // references dangling: the write fails.
    if (name.m_fileName.empty()) ThrowCFError(FilterError::WriteFailed);
    StreamCell stream;
    BuildRelationshipsDom(part->relationships(), stream.cell());
    Part entry;
    AddDomEntry(entry, stream.cell());
    // For "/word/document.xml" this gives "word/_rels/document.xml.rels". For a part directly
    // under "/" the directory name is empty, and the entry name begins with "_rels/".
    AddEntry(entry, name.ZipDirectoryName() + WTEXT("_rels/") + name.m_fileName + WTEXT(".rels"));
  }
}

void OpcPackage::Write() {
  // A second write is a misuse, not a failed write.
  if (m_written) ThrowCFError(FilterError::Internal);
  {
    std::unique_ptr<XmlWriterNode> types;
    BuildContentTypeDefaults(&types);
    if (!types) ThrowCFError(FilterError::WriteFailed);
    BuildContentTypeOverrides(&types);
    types->Finish(false);
    StreamCell stream;
    types->SaveToStream(stream.cell());
    Part entry;
    AddDomEntry(entry, stream.cell());
    AddEntry(entry, WTEXT("[Content_Types].xml"));
  }
  WriteRelationshipParts();
  for (const auto& part : m_parts) {
    XmlWriterNode* root = part->GetRoot();
    // Parts without a tree have no root; the binary ones are stored by the loop below.
    if (root == nullptr) continue;
    // A tree that was never finished would be stored as a bare declaration,
    // which is not a well-formed XML part.
    if (root->element() == nullptr || !root->attached()) ThrowCFError(FilterError::WriteFailed);
    StreamCell stream;
    root->SaveToStream(stream.cell());
    Part entry;
    AddDomEntry(entry, stream.cell());
    AddEntry(entry, part->name().ZipEntryName());
  }
  for (const auto& part : m_parts) {
    if (!part->IsBinary()) continue;
    // GetData accepts only a null cell, and it also returns true for a part without data, hence
    // the tests of pointer and size.
    const uint8_t* data = nullptr;
    int32_t size = 0;
    if (!part->GetData(&data, &size) || data == nullptr || size <= 0) {
      ThrowCFError(FilterError::WriteFailed);
    }
    Part entry;
    const ZipResult result = entry.SetData(data, static_cast<size_t>(size));
    if (result == ZipResult::OutOfMemory) throw std::bad_alloc();
    if (result != ZipResult::Ok) ThrowCFError(FilterError::WriteFailed);
    AddEntry(entry, part->name().ZipEntryName());
  }
  // After a throw the flag stays clear, but entries already added remain in m_zip, so another
  // attempt with the same container would meet names that are present.
  m_written = true;
}
