// The Open Packaging Conventions as the export writes them: relationship id
// text, relationship targets relative to their source, and the trees of the
// relationships parts. OpcPackage::Write (opc_package.h) uses them to store
// the package.
#ifndef ZR_EXPORT_PACKAGE_PACKAGE_WRITER_H_
#define ZR_EXPORT_PACKAGE_PACKAGE_WRITER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "com.h"
#include "export/package/opc_relationship.h"
#include "export/package/part_uri.h"
#include "runtime/text/wide_string.h"

// "rId" and the id in decimal, zero-filled to at least 5 digits: 1 gives
// "rId00001", 123456 "rId123456". The text of every Id, r:id, r:embed and
// r:link attribute.
WideString FormatRelationshipId(int32_t id);

// The Target text of a relationship. Empty when the source has no base (its
// directory, or "/" for a package relationship), the target's kind is
// neither 0 nor 1, the mode is neither 0 nor 1, or an internal target does
// not begin with the base. External (mode 0): the target's full text.
// Internal (mode 1): the target's name relative to the base. Every space of
// a non-empty result becomes "%20"; nothing else is escaped.
WideString RelationshipTargetText(const PartUri& source, const PartUri& target,
                                  int32_t target_mode);

// Replaces every occurrence of `find` (not empty) in `text` by
// `replacement`, left to right; replacements are not searched again.
void ReplaceAll(WideStringView find, WideStringView replacement, WideString& text);

// Builds the relationships tree of `list` (root Relationships in the
// relationships namespace, one Relationship per entry in order with Id,
// Type, Target and, for external targets, TargetMode="External") and saves
// it into a new stream in `*stream_cell`. An empty list leaves the cell
// empty. Throws CFError 5 (WriteFailed), with the cell empty, when an
// entry's type is outside the table or its target text comes out empty;
// throws as XmlWriterNode does, and CFError 9 for an entry without id.
void BuildRelationshipsDom(const std::vector<std::unique_ptr<OpcRelationship>>& list,
                           IStream** stream_cell);

#endif  // ZR_EXPORT_PACKAGE_PACKAGE_WRITER_H_
