// What the VML writers of text frames and embedded objects share: the
// coordinate space of their shapes and the adding of an element of a
// namespace other than its parent's.
#ifndef ZR_EXPORT_GRAPHICS_VML_MARKUP_H_
#define ZR_EXPORT_GRAPHICS_VML_MARKUP_H_

#include "export/xml/xml_writer_node.h"
#include "runtime/names/name_tables.h"
#include "win32.h"

// The "coordsize" of the shapes and shape types written.
inline constexpr WCHAR kVmlShapeCoordinates[] = WTEXT("21600,21600");

// Adds under `parent` the element `element` of namespace `ns`, declared
// with its own prefix.
inline XmlWriterNode* AddElementIn(XmlWriterNode* parent, NamespaceId ns, ElementId element) {
  return parent->AddChild(element, NamespacePrefix(ns), NamespaceUri(ns));
}

#endif  // ZR_EXPORT_GRAPHICS_VML_MARKUP_H_
