// Embedded OLE objects: their preview and embedding parts, made at
// collection from the storage in the object's record, and their VML: the
// picture-frame shape type, the shape with its preview and the OLE object
// element; a grey placeholder box for an object without an embedding.
#include <algorithm>
#include <cstring>
#include <memory>
#include <span>

#include "com_classes.h"
#include "export/cf_export.h"
#include "export/graphics/object_units.h"
#include "export/graphics/vml_markup.h"
#include "export/package/part_uri.h"
#include "hostimage/host_object_data.h"
#include "ole.h"
#include "runtime/com/com_ptr.h"
#include "runtime/filter_error.h"
#include "runtime/memory/shared_buffer.h"
#include "runtime/metafile.h"
#include "runtime/names/name_tables.h"
#include "win32.h"

namespace {

// The id of the picture-frame shape type, and the reference to it.
constexpr WCHAR kShapetypeId[] = WTEXT("_x0000_t75");
constexpr WCHAR kShapetypeReference[] = WTEXT("#_x0000_t75");
constexpr int32_t kPictureFrameShapeType = 75;
// Each @n is the result of formula n in the list below, counted from 0, so reordering that list
// changes the outline. The path moves to (@4,@5), draws lines to (@4,@11), (@9,@11) and (@9,@5),
// then closes. With no line drawn, @0 is 0, @1 is 1, @2 is -1 and @3 is -1/2, so @4 lies half a
// pixel left of 0 in units of 21600 to the width.
constexpr WCHAR kPictureFramePath[] = WTEXT("m@4@5l@4@11@9@11@9@5xe");
// The formulas of the picture-frame shape type, in order.
constexpr const WCHAR* kPictureFrameFormulas[] = {
    WTEXT("if lineDrawn pixelLineWidth 0"),
    WTEXT("sum @0 1 0"),
    WTEXT("sum 0 0 @1"),
    WTEXT("prod @2 1 2"),
    WTEXT("prod @3 21600 pixelWidth"),
    WTEXT("prod @3 21600 pixelHeight"),
    WTEXT("sum @0 0 1"),
    WTEXT("prod @6 1 2"),
    WTEXT("prod @7 21600 pixelWidth"),
    WTEXT("sum @8 21600 0"),
    WTEXT("prod @7 21600 pixelHeight"),
    WTEXT("sum @10 21600 0"),
};

// The placeholder box of an object without an embedding: its fill, inset
// and text size (half-points).
constexpr int32_t kPlaceholderFill = 0x00CCCCCC;
constexpr WCHAR kPlaceholderInset[] = WTEXT("5pt,5pt,5pt,5pt");
// Written as w:sz, where 16 gives text of 8 points.
constexpr int32_t kPlaceholderTextSize = 16;
constexpr WCHAR kPlaceholderText[] = WTEXT("Problem with OLE-object");

// Read-write, exclusive: how the object's storage is opened.
constexpr DWORD kStorageMode = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;

// Twips to hundredths of a millimetre.
int32_t HundredthsOfMillimetre(int32_t twips) { return MulDiv(twips, 254, 144); }

const WCHAR* W() { return NamespacePrefix(kNsWordprocessingMain); }
const WCHAR* V() { return NamespacePrefix(kNsVml); }
const WCHAR* O() { return NamespacePrefix(kNsVmlOffice); }

// Storage calls have a memory error code of their own beside the general one. AddOleParts tests
// for both before it looks at other failures, since running out of memory must end the export
// while a damaged object may still become a placeholder.
bool IsOutOfMemory(HRESULT result) {
  return result == E_OUTOFMEMORY || result == STG_E_INSUFFICIENTMEMORY;
}

// Raises the CFError of a failed COM call of the object's storage or data
// cache: 3 for out of memory, else 5.
void ThrowOleFailure(HRESULT result) {
  ThrowCFErrorFromHResult(result, static_cast<int32_t>(FilterError::WriteFailed));
}

// The storage medium a data cache handed out, released with its holder.
struct HeldMedium {
  STGMEDIUM medium{};
  // Set once GetData has succeeded, so that a medium which was never handed out is not released.
  // Copying is deleted because two holders would release the same medium twice.
  bool held = false;
  HeldMedium() = default;
  HeldMedium(const HeldMedium&) = delete;
  HeldMedium& operator=(const HeldMedium&) = delete;
  ~HeldMedium() {
    if (held) ReleaseStgMedium(&medium);
  }
};

// The metafile bytes of the METAFILEPICT block `picture` into `preview`.
// Throws CFError 5 for a block or metafile that holds none.
void CopyPictureMetafile(HGLOBAL picture, SharedBuffer& preview) {
  // The size is tested before the lock because a block shorter than METAFILEPICT would have hMF
  // read from beyond its end. A null handle, a short block and a failed lock all arrive at the
  // same throw.
  const auto* locked = picture != nullptr && GlobalSize(picture) >= sizeof(METAFILEPICT)
                           ? static_cast<const METAFILEPICT*>(GlobalLock(picture))
                           : nullptr;
  if (locked == nullptr) ThrowCFError(FilterError::WriteFailed);
  // The handle is copied out before the block is unlocked. It still belongs to the medium, which
  // the caller must keep until the bits have been copied.
  const HMETAFILE metafile = locked->hMF;
  GlobalUnlock(picture);
  // Called with no buffer, this returns the size needed. The second call fills the buffer and must
  // report the same size, or the preview would be cut short.
  const UINT size = GetMetaFileBitsEx(metafile, 0, nullptr);
  if (size == 0) ThrowCFError(FilterError::WriteFailed);
  uint32_t flags = kResizeExact;
  uint8_t* bytes = preview.Resize(size, flags);
  if (GetMetaFileBitsEx(metafile, size, bytes) != size) ThrowCFError(FilterError::WriteFailed);
}

}  // namespace

// ---- Parts -------------------------------------------------------------------

bool CFExport::AddOleParts(std::span<const uint8_t> data, uint32_t storage_size,
                           std::unique_ptr<ExportOleObject> object, ExportObjectList& list,
                           bool /*anchored*/) {
  // False means that nothing was added to `list`, and the object then goes with its unique_ptr.
  // True means that it was added, either with both parts or with none, as a placeholder.
  if (data.empty() || storage_size == 0 || object == nullptr) return false;
  // The head is checked first so that the subtraction cannot wrap. With 100 bytes behind the head,
  // a storage_size of 100 passes and 101 is refused.
  if (data.size() < HostOleRecordHead::kSize ||
      data.size() - HostOleRecordHead::kSize < storage_size) {
    return false;
  }
  const std::span<const uint8_t> storage_bytes =
      data.subspan(HostOleRecordHead::kSize, storage_size);

  // The storage, on lock bytes over a copy of its bytes.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, storage_size);
  if (block == nullptr) ThrowCFError(FilterError::OutOfMemory);
  void* copy = GlobalLock(block);
  if (copy == nullptr) {
    GlobalFree(block);
    ThrowCFError(FilterError::OutOfMemory);
  }
  // The storage is opened read-write on this copy, so whatever the OLE calls write there stays out
  // of the image's bytes, from which the embedding part is made below.
  std::memcpy(copy, storage_bytes.data(), storage_size);
  GlobalUnlock(block);
  ComPtr<ILockBytes> lock_bytes;
  // TRUE hands the block to the lock bytes, which free it on their last release. Until this call
  // has succeeded the block is still ours, hence the GlobalFree in the failure branch and nowhere
  // after it.
  HRESULT result = CreateILockBytesOnHGlobal(block, TRUE, lock_bytes.Receive());
  if (FAILED(result)) {
    GlobalFree(block);
    ThrowOleFailure(result);
  }
  // A storage that does not open is this object's failure alone: it keeps
  // no parts and is written as the placeholder.
  ComPtr<IStorage> storage;
  result = StgOpenStorageOnILockBytes(lock_bytes.get(), nullptr, kStorageMode, nullptr, 0,
                                      storage.Receive());
  if (IsOutOfMemory(result)) ThrowOleFailure(result);
  if (FAILED(result)) {
    // No embedding id has been assigned at this point, and WriteOleObject takes an id of 0 as the
    // sign to write the placeholder.
    list.push_back(std::move(object));
    return true;
  }

  // The ProgID of the storage's class; none when it cannot be had, unless
  // memory ran out.
  STATSTG stat{};
  // STATFLAG_NONAME leaves the name out of `stat`, so there is no string in it to free.
  result = storage->Stat(&stat, STATFLAG_NONAME);
  if (IsOutOfMemory(result)) ThrowOleFailure(result);
  if (SUCCEEDED(result)) {
    LPOLESTR prog_id = nullptr;
    result = ProgIDFromCLSID(stat.clsid, &prog_id);
    if (IsOutOfMemory(result)) ThrowOleFailure(result);
    if (SUCCEEDED(result) && prog_id != nullptr) {
      // The ProgID comes from the COM task allocator, so it is copied before CoTaskMemFree
      // releases it.
      const WideString text(prog_id);
      CoTaskMemFree(prog_id);
      object->progId = text;
    }
  }

  // The preview, from the presentation the storage caches.
  ComPtr<IUnknown> cache;
  // The cache is made without reference to this storage, so a failure here is no fault of the
  // object and throws instead of falling back to the placeholder.
  result = CreateDataCache(nullptr, CLSID_NULL, IID_IUnknown, cache.ReceiveVoid());
  if (FAILED(result)) ThrowOleFailure(result);
  ComPtr<IPersistStorage> persist;
  if (FAILED(cache->QueryInterface(IID_IPersistStorage, persist.ReceiveVoid())))
    ThrowCFError(FilterError::WriteFailed);
  result = persist->Load(storage.get());
  if (IsOutOfMemory(result)) ThrowOleFailure(result);
  // As with a storage that does not open, the object is kept without parts. Its progId may already
  // be set, but the placeholder does not use it.
  if (FAILED(result)) {
    list.push_back(std::move(object));
    return true;
  }
  ComPtr<IDataObject> data_object;
  if (FAILED(cache->QueryInterface(IID_IDataObject, data_object.ReceiveVoid())))
    ThrowCFError(FilterError::WriteFailed);
  SharedBuffer preview;
  {
    FORMATETC format = {CF_METAFILEPICT, nullptr, DVASPECT_CONTENT, -1, TYMED_MFPICT};
    HeldMedium held;
    result = data_object->GetData(&format, &held.medium);
    if (IsOutOfMemory(result)) ThrowOleFailure(result);
    // Set after the memory check and before the copy, so that the medium is also released when
    // CopyPictureMetafile throws.
    held.held = SUCCEEDED(result);
    if (held.held) {
      CopyPictureMetafile(held.medium.hMetaFilePict, preview);
    } else if (DibToMetafile(data_object.get(), preview) == 0) {
      // The last of three sources, after the cached metafile and a cached bitmap turned into one.
      // It is sized from the unscaled width and height: 1440 twips, one inch, become 2540
      // hundredths of a millimetre.
      MakePlaceholderMetafile(preview, HundredthsOfMillimetre(object->width),
                              HundredthsOfMillimetre(object->height));
    }
  }

  // The parts: the preview as a metafile of its own, the embedding as the
  // storage's bytes in the image.
  const uint32_t number = ++OleCounter();
  // The zero fill and the width of 4 pad the number, so 7 gives OLEImage0007.wmf. The embedding
  // below uses the same number, which keeps the two names of one object in step. The counter has
  // moved on even if a part then fails.
  ResetNumberStream(WTEXT('0'));
  m_xml.numberStream << WTEXT("/word/media/OLEImage");
  m_xml.numberStream.Width(4) << number;
  m_xml.numberStream << WTEXT(".wmf");
  object->previewUri = PartUri(m_xml.numberStream.text(), PartUri::kPartName);
  OpcPart* preview_part = m_package.opc->AddPart(object->previewUri, kContentTypeImageXWmf);
  if (preview_part == nullptr || !preview_part->TakeBuffer(preview)) return false;
  object->m_ids.at(ExportOleObject::kPreviewId) = NextRelationshipId();

  ResetNumberStream(WTEXT('0'));
  m_xml.numberStream << WTEXT("/word/embeddings/OLEObject");
  m_xml.numberStream.Width(4) << number;
  m_xml.numberStream << WTEXT(".bin");
  object->embeddingUri = PartUri(m_xml.numberStream.text(), PartUri::kPartName);
  OpcPart* embedding_part = m_package.opc->AddPart(object->embeddingUri, kContentTypeOleObject);
  if (embedding_part == nullptr || !embedding_part->SetData(storage_bytes)) return false;
  // Assigned last, when both parts hold their data. A nonzero embedding id therefore means that
  // both URIs and the preview id are set too, and WriteOleObject relies on this.
  object->m_ids.at(ExportOleObject::kEmbeddingId) = NextRelationshipId();

  list.push_back(std::move(object));
  return true;
}

// ---- Markup ------------------------------------------------------------------

std::vector<const OpcPart*>& CFExport::ShapetypeParts() {
  // A nested export passes the question up to the outermost one, so text frames share one list
  // with the text around them and do not define the shape type again in the same part.
  return m_parent != nullptr ? m_parent->ShapetypeParts() : m_objects.shapetypeParts;
}

bool CFExport::WriteOleObject(XmlWriterNode* node, const ExportOleObject* object) {
  if (node == nullptr || object == nullptr) return false;
  const int32_t preview_id = object->Id(ExportOleObject::kPreviewId);
  const int32_t embedding_id = object->Id(ExportOleObject::kEmbeddingId);
  if (embedding_id == 0) {
    WriteOlePlaceholder(node, object, kPlaceholderText);
    return true;
  }
  OpcPart* part = node->GetPart();
  if (part == nullptr) return false;
  // The two relationships are added together, so finding the embedding's id stands for both. An
  // object written again into the same part reuses them.
  if (!part->HasRelationshipId(embedding_id)) {
    if (part->AddRelationship(object->embeddingUri, OpcRelationship::kInternal,
                              kRelationshipOleObject, embedding_id) == nullptr ||
        part->AddRelationship(object->previewUri, OpcRelationship::kInternal, kRelationshipImage,
                              preview_id) == nullptr) {
      return false;
    }
  }

  // A width of 2880 twips at 50 percent gives 1440. The offsets below are not scaled, and they
  // include the wrap distance; they are widened to 64 bits before the sum so that it cannot
  // overflow.
  const int64_t width = ScaledTwips(object->width, object->scaleX);
  const int64_t height = ScaledTwips(object->height, object->scaleY);
  const int64_t left = int64_t{object->wrapLeft} + object->x;
  const int64_t top = int64_t{object->wrapTop} + object->y;
  const WCHAR* w = W();
  const WCHAR* v = V();
  const WCHAR* o = O();
  XmlWriterNode* run = node->AddChild(kElementR, w);
  XmlWriterNode* holder = nullptr;
  if (object->anchored) {
    holder = run->AddChild(kElementPict, w);
  } else {
    // The original size belongs to w:object; w:pict has no such attributes.
    holder = run->AddChild(kElementObject, w);
    holder->SetIntAttribute(kAttributeDxaOrig, w, object->width);
    holder->SetIntAttribute(kAttributeDyaOrig, w, object->height);
  }
  std::vector<const OpcPart*>& defined = ShapetypeParts();
  // The first object in a part carries the shape type inside its own holder, and later ones refer
  // to it by id. WriteShapetype75 adds the part to the list itself.
  if (std::find(defined.begin(), defined.end(), part) == defined.end()) WriteShapetype75(holder);

  XmlWriterNode* shape = AddElementIn(holder, kNsVml, kElementShape);
  WideString name;
  // The same name becomes the shape's id and, further down, the ShapeID of the OLE element. That
  // match is what ties the two siblings together.
  GetObjectName(object->objectNumber, name);
  shape->SetAttribute(kAttributeLowerId, nullptr, name);
  shape->SetAttribute(kAttributeLowerType, nullptr, kShapetypeReference);
  WideString style;
  // The false selects the z-order counter that pictures use, and keeps the char and line
  // positioning of inline text frames out of the style.
  BuildVmlStyle(style, *object, width, height, left, top, false);
  shape->SetAttribute(kAttributeStyle, nullptr, style);
  if (!object->anchored) {
    shape->SetAttribute(kAttributeOle, o, WTEXT(""));
    shape->SetAttribute(kAttributeAllowoverlap, o, WTEXT("f"));
  }
  XmlWriterNode* image = shape->AddChild(kElementImagedata, v);
  image->SetAttribute(kAttributeLowerId, NamespacePrefix(kNsRelationshipReferences),
                      object->IdText(ExportOleObject::kPreviewId));
  image->SetAttribute(kAttributeTitle, o, WTEXT(""));
  if (object->anchored) WriteVmlWrap(shape, *object);

  XmlWriterNode* ole = AddElementIn(holder, kNsVmlOffice, kElementOLEObject);
  ole->SetAttribute(kAttributeType, nullptr, WTEXT("Embed"));
  ole->SetAttribute(kAttributeProgID, nullptr, object->progId);
  ole->SetAttribute(kAttributeShapeID, nullptr, name);
  ole->SetAttribute(kAttributeDrawAspect, nullptr, WTEXT("Content"));
  ole->SetIntAttribute(kAttributeObjectID, nullptr, static_cast<int32_t>(object->objectNumber));
  ole->SetAttribute(kAttributeLowerId, NamespacePrefix(kNsRelationshipReferences),
                    object->IdText(ExportOleObject::kEmbeddingId));
  return true;
}

bool CFExport::WriteShapetype75(XmlWriterNode* node) {
  if (node == nullptr) return false;
  const WCHAR* v = V();
  const WCHAR* o = O();
  XmlWriterNode* type = AddElementIn(node, kNsVml, kElementShapetype);
  type->SetAttribute(kAttributeLowerId, nullptr, kShapetypeId);
  type->SetAttribute(kAttributeCoordsize, nullptr, kVmlShapeCoordinates);
  type->SetIntAttribute(kAttributeSpt, o, kPictureFrameShapeType);
  type->SetAttribute(kAttributePreferrelative, o, WTEXT("t"));
  type->SetAttribute(kAttributePath, nullptr, kPictureFramePath);
  type->SetAttribute(kAttributeFilled, nullptr, WTEXT("f"));
  type->SetAttribute(kAttributeStroked, nullptr, WTEXT("f"));
  type->AddChild(kElementStroke, v)->SetAttribute(kAttributeJoinstyle, nullptr, WTEXT("miter"));
  XmlWriterNode* formulas = type->AddChild(kElementFormulas, v);
  // The elements carry no number of their own; a formula's place in this sequence is the n that @n
  // refers to.
  for (const WCHAR* formula : kPictureFrameFormulas)
    formulas->AddChild(kElementF, v)->SetAttribute(kAttributeEqn, nullptr, formula);
  XmlWriterNode* path = type->AddChild(kElementPath, v);
  path->SetAttribute(kAttributeExtrusionok, o, WTEXT("f"));
  path->SetAttribute(kAttributeGradientshapeok, nullptr, WTEXT("t"));
  path->SetAttribute(kAttributeConnecttype, o, WTEXT("rect"));
  XmlWriterNode* lock = AddElementIn(type, kNsVmlOffice, kElementLock);
  lock->SetAttribute(kAttributeExt, v, WTEXT("edit"));
  lock->SetAttribute(kAttributeAspectratio, nullptr, WTEXT("t"));
  // Noted after the type has been written, so that the next object in this part skips it.
  if (OpcPart* part = node->GetPart(); part != nullptr) ShapetypeParts().push_back(part);
  return true;
}

void CFExport::WriteOlePlaceholder(XmlWriterNode* node, const ExportObject* object,
                                   WideStringView text) {
  // The box takes the size, offset and anchoring of the object it stands for. A border width of 0
  // makes it unstroked, and the fill has the same value in its three low bytes, so their order
  // does not matter.
  XmlWriterNode* text_box = WriteTextFrame(node, object, 0, kPlaceholderFill);
  if (text_box == nullptr) return;
  text_box->SetAttribute(kAttributeInset, nullptr, kPlaceholderInset);
  const WCHAR* w = W();
  XmlWriterNode* run = AddElementIn(text_box, kNsWordprocessingMain, kElementTxbxContent)
                           ->AddChild(kElementP, w)
                           ->AddChild(kElementR, w);
  // The run properties are added before the text because w:rPr has to be the first child of its
  // run.
  run->AddChild(kElementRPr, w)
      ->AddChild(kElementSz, w)
      ->SetIntAttribute(kAttributeVal, w, kPlaceholderTextSize);
  run->AddChild(kElementT, w)->SetText(text);
}
