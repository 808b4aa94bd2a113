// The records of the SAX dispatch: what the import keeps for each open
// element (ElementContext, HandlerFrame), the handler types and the
// per-parse ParseFlags.
#ifndef ZR_IMPORT_XML_SAX_DISPATCH_H_
#define ZR_IMPORT_XML_SAX_DISPATCH_H_

#include <cstdint>
#include <map>
#include <string>

#include "runtime/names/name_tables.h"
#include "runtime/text/wide_string.h"
#include "win32.h"

class CFImport;

// A member of CFImport that handles one element (a start handler, called for
// each child of the element that installed it) or the end of one (an end
// handler). Null means none.
using ElementHandler = void (CFImport::*)();
// A member of CFImport that receives character data: units and their count.
using TextHandler = void (CFImport::*)(const WCHAR* chars, int count);

// What an open element is. Entry 0 of the stack stands for the document.
struct ElementContext {
  // Position of the local name in the element name table; -1 when unlisted.
  ElementId elementId = -1;
  // The namespace's id; -2 without a namespace URI; -1 when the URI is
  // unlisted (namespaceUri then holds it).
  NamespaceId namespaceId = -1;
  WideString namespaceUri;
  // Namespace declarations made on the element: qualified name ("xmlns" or
  // "xmlns:prefix") to URI.
  std::map<WideString, WideString> declarations;

  void Reset() {
    elementId = -1;
    namespaceId = -1;
    namespaceUri.clear();
    declarations.clear();
  }
};

// What to do when an open element ends.
struct HandlerFrame {
  // The start handler current before the element's handler changed it;
  // restored when the element ends.
  ElementHandler savedStartHandler = nullptr;
  // Runs when the element ends; null for none.
  ElementHandler endHandler = nullptr;
  // The forward handler current before a wrapper element changed it.
  ElementHandler savedForwardHandler = nullptr;
};

// Per-parse bits, cleared when a parse starts.
enum ParseFlags : uint32_t {
  RootSeen = 0x1,          // the part's root element was accepted
  BodySeen = 0x2,          // the main document has a w:body
  Aborted = 0x4,           // the XML is not well-formed
  CaptureRequested = 0x8,  // the current element's subtree is to be captured
  Consumed = 0x10,         // the element was taken and its subtree skipped
  PassedOn = 0x20,         // the element went on to the range-markup handler
  DispatchStopped = 0x40,  // the dispatch itself stopped the reader: no error
};

// The deepest element nesting a part may have, the root at depth 1: the
// reader is given it as its "max-element-depth" property, reports a deeper
// element as a fatal error (CFError 2), and the dispatch refuses one as
// well. The element and handler stacks thus hold at most
// kMaxElementDepth + kStackGrowth entries.
inline constexpr int32_t kMaxElementDepth = 256;

// Both stacks start with this many entries and grow by kStackGrowth past
// the deepest element.
inline constexpr size_t kInitialStackDepth = 20;
inline constexpr size_t kStackGrowth = 10;

#endif  // ZR_IMPORT_XML_SAX_DISPATCH_H_
