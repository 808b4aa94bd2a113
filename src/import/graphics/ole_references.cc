// The o:OLEObject reader: which embedded objects the import rebuilds for
// the host, and which preview picture each one replaces.
#include "import/cf_import.h"
#include "import/graphics/picture_objects.h"
#include "runtime/filter_error.h"
#include "runtime/names/name_search.h"
#include "zrdox/filter_params.h"

// Collects the attributes first, since they can come in any order, and judges the object after the
// loop. One that qualifies is appended to the references and tied to a picture already read for
// its shape.
void CFImport::OnOleObjectStart() {
  if ((m_hostFlags & FilterFlagNoOleObjects) != 0) return;
  OleReference reference;
  while (NextAttribute()) {
    const AttributeCursor& a = m_xmlState.attributes;
    switch (a.attributeId) {
      case kAttributeDrawAspect:
        // The index in the word table is the enum value, so "Icon" at index 1 gives kIcon.
        reference.drawAspect = FindName(a.value.c_str(), kOleDrawAspectWords);
        break;
      case kAttributeType:
        reference.type = FindName(a.value.c_str(), kOleTypeWords);
        break;
      case kAttributeShapeID:
        // Drawing objects are compared by the same pool's ids, so shapes match by integer.
        reference.shapeId =
            a.value.empty() ? 0
                            : static_cast<int32_t>(m_builderState.documentNames.Intern(a.value));
        break;
      case kAttributeLowerId: {
        // The namespace check tells r:id from other attributes with the local name id.
        if (a.namespaceId != kNsRelationshipReferences || a.value.empty()) break;
        const RelationshipEntry* entry = FindRelationshipById(a.value);
        if (entry == nullptr || entry->targetMode != kTargetModeInternal) break;
        reference.relationshipType = entry->type;
        if (entry->type != kRelationshipOleObject) break;
        WideString part = entry->target;
        ResolveTargetPath(part);
        if (!part.empty() && GetPartContentType(part) == kContentTypeOleObject)
          reference.embeddingPart = std::move(part);
        break;
      }
      default:
        break;
    }
  }
  // Linked objects, icons and others keep only their picture.
  if (reference.shapeId == 0 || reference.type != OleReference::kEmbed ||
      reference.drawAspect != OleReference::kContent ||
      reference.relationshipType != kRelationshipOleObject || reference.embeddingPart.empty()) {
    return;
  }
  DrawingState& s = m_drawingState;
  const int32_t shape = reference.shapeId;
  // Appended before the search, so that size() is the new reference's 1-based index.
  s.oleReferences.push_back(std::move(reference));
  for (const DrawingObject& object : s.drawingObjects) {
    // The first object with this name settles the search, whether or not it has a picture.
    if (object.nameId != shape) continue;
    const int32_t p = object.picture;
    if (p >= 1 && static_cast<size_t>(p) <= s.anchoredPictures.size()) {
      PictureRecord& picture = s.anchoredPictures[static_cast<size_t>(p) - 1];
      // A picture already tied to an earlier reference keeps it.
      if (picture.oleReference == 0)
        picture.oleReference = static_cast<int32_t>(s.oleReferences.size());
    }
    break;
  }
}

// Gives the 1-based index of the first reference whose shape is the object's, 0 for none. An
// unnamed object is ruled out first.
int32_t CFImport::FindOleReference(const DrawingObject& object) const {
  if (object.nameId == 0) return 0;
  const std::vector<OleReference>& references = m_drawingState.oleReferences;
  for (size_t i = 0; i < references.size(); ++i) {
    if (references[i].shapeId == object.nameId) return static_cast<int32_t>(i + 1);
  }
  return 0;
}

// The writer gets pointers into the import's state, so it must not outlive the import. Object
// numbers continue across writers through the shared count.
PictureObjectWriter CFImport::MakePictureObjectWriter() {
  return PictureObjectWriter(
      m_packageState.package, &m_packageState.inflatedBytes, m_builderState.featureMask,
      {&m_drawingState.oleReferences, &m_drawingState.oleObjectCount, &m_storyState.screen});
}
