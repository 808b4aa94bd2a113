// XmlState: what CFImport keeps for reading XML: the MSXML version and the
// capture objects, the element and handler stacks of the SAX dispatch, the
// attribute cursor, text collection and the parse caches.
#ifndef ZR_IMPORT_XML_XML_STATE_H_
#define ZR_IMPORT_XML_XML_STATE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "import/xml/attribute_cursor.h"
#include "import/xml/extracted_part.h"
#include "import/xml/namespace_id_cache.h"
#include "import/xml/part_phase.h"
#include "import/xml/sax_dispatch.h"
#include "msxml.h"
#include "runtime/com/com_ptr.h"
#include "runtime/com/msxml_version.h"
#include "runtime/com/scoped_variant.h"
#include "runtime/text/wide_string.h"

struct XmlState {
  // The version whose classes the parse and the capture use.
  MsxmlVersion msxmlVersion = MsxmlVersion::None;

  // The capture objects of the chosen version.
  ComPtr<IMXAttributes> captureAttributes;
  ComPtr<ISAXAttributes> captureAttributeList;
  ComPtr<IMXWriter> captureWriter;
  ComPtr<ISAXContentHandler> captureHandler;
  ScopedVariant captureOutput;
  // The capture objects were all created.
  bool captureAvailable = false;
  // A subtree capture runs.
  bool capturing = false;

  // The character-data target of text collection; null for none.
  WideString* textTarget = nullptr;

  // Which part is being read.
  PartPhase partPhase = PartPhase::None;
  // ParseFlags of the current parse.
  uint32_t parseFlags = 0;
  // Indexed by depth; entry 0 is the document level.
  std::vector<ElementContext> contexts;
  ElementContext* context = nullptr;
  int32_t depth = 0;
  int32_t skipDepth = 0;
  int32_t captureDepth = 0;
  int32_t alternateContentNesting = 0;
  // A Fallback of the open AlternateContent was read.
  bool alternateBranchTaken = false;
  // The attributes of an mc:Choice are being read.
  bool choiceAttributes = false;
  // Elements started in the current parse (1 for the root).
  int32_t elementCounter = 0;

  AttributeCursor attributes;

  // Recent namespace names and their ids, for the element and attribute
  // lookups of the dispatch.
  NamespaceIdCache namespaceIds;
  // The story part extracted for its first pass, kept for its second.
  ExtractedPart keptStoryPart;

  // Indexed by depth, as long as the context stack.
  std::vector<HandlerFrame> frames;
  ElementHandler startHandler = nullptr;
  ElementHandler runningEndHandler = nullptr;
  TextHandler textHandler = nullptr;
  // The handler the children of the innermost open wrapper (w:customXml,
  // w:sdt) are handed on to.
  ElementHandler forwardHandler = nullptr;

  // Brings the dispatch to its state before a parse: no element open, no
  // skip, no capture, no AlternateContent, no text collection. Frames above
  // the document level may keep handlers of a parse that was stopped; the
  // document-level frame belongs to the part reader and is kept.
  // REQUIRES: the stacks have at least one entry.
  void Reset() {
    depth = 0;
    context = &contexts[0];
    skipDepth = 0;
    for (size_t i = 1; i < frames.size(); ++i) frames[i] = HandlerFrame{};
    runningEndHandler = nullptr;
    forwardHandler = nullptr;
    textHandler = nullptr;
    textTarget = nullptr;
    alternateContentNesting = 0;
    alternateBranchTaken = false;
    choiceAttributes = false;
    if (capturing) {
      capturing = false;
      captureOutput.Clear();
    }
    captureDepth = 0;
  }
};

#endif  // ZR_IMPORT_XML_XML_STATE_H_
