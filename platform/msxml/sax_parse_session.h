// One parse of a SAX reader: drives libxml2's SAX2 parser over the input
// bytes and turns its callbacks into calls of the registered handlers.
//
// The input is read through libxml2's input callbacks in small pieces, so
// the document is never copied whole. External entities, the external DTD
// subset and the network are never loaded (an entity loader refuses every
// request made during one of these parses); internal entities are expanded
// under libxml2's amplification checks, and its depth and size limits stay
// on. On top of those, what the parse reports is bounded by its input:
// the names, attribute values and text handed to the handlers (counted in
// UTF-16 units) may exceed the input's size in bytes by at most that size
// again plus 1 MiB (a document without entities and attribute defaults
// never exceeds its size at all), so that no expansion, however it is
// nested or repeated, can outgrow it. Whatever stops the parse (a fatal error, a handler's failure
// result or exception, memory running out) ends the handlers' events for good; an exception is kept
// and thrown again once libxml2 has returned and its parser is freed.
#ifndef ZR_PLATFORM_MSXML_SAX_PARSE_SESSION_H_
#define ZR_PLATFORM_MSXML_SAX_PARSE_SESSION_H_

#include <libxml/parser.h>

#include <cstddef>
#include <cstdint>
#include <exception>

#include "msxml.h"
#include "msxml/counted_buffer.h"
#include "msxml/sax_locator.h"
#include "msxml/sax_name_cache.h"
#include "msxml/sax_reader_attributes.h"

namespace zr::platform::msxml {

struct SaxParseOptions {
  bool namespace_prefixes = true;  // namespace declarations in attribute lists
  bool prohibit_dtd = false;       // a DOCTYPE is a fatal error
  int max_element_depth = 0;       // 0: the built-in limit only
};

// What the parse works with; all of it belongs to the reader and must
// outlive the session.
struct SaxParseTools {
  ISAXContentHandler* content = nullptr;  // may be null
  ISAXErrorHandler* errors = nullptr;     // may be null
  SaxLocator* locator = nullptr;
  SaxReaderAttributes* attributes = nullptr;
  SaxNameCache* names = nullptr;
  CountedBuffer<WCHAR>* text = nullptr;
};

class SaxParseSession final : public SaxPositionSource {
 public:
  SaxParseSession(const SaxParseTools& tools, const SaxParseOptions& options);
  SaxParseSession(const SaxParseSession&) = delete;
  SaxParseSession& operator=(const SaxParseSession&) = delete;
  ~SaxParseSession();

  // Parses `size` bytes at `data`, which stay untouched and must live for
  // the call. `from_text` marks UTF-8 made from a string: an encoding
  // declaration in it is ignored. Returns S_OK, XML_E_NOT_WELL_FORMED (after
  // fatalError), a handler's failure result or E_OUTOFMEMORY; throws what a
  // handler threw.
  HRESULT Run(const unsigned char* data, size_t size, bool from_text);

  // Reports a fatal error without parsing (input refused before libxml2
  // sees it) and returns `code`; throws what the error handler threw.
  HRESULT Refuse(HRESULT code, const char* message);

  // SaxPositionSource:
  int Line() const override;
  int Column() const override;

 private:
  // Elements nest at most this deep unless the options set a lower limit.
  static constexpr int kBuiltInDepthLimit = 256;

  // The deepest nesting the parse accepts: the options' limit when it is
  // set and lower than the built-in one.
  int DepthLimit() const {
    const int limit = options_.max_element_depth;
    return limit > 0 && limit < kBuiltInDepthLimit ? limit : kBuiltInDepthLimit;
  }

  static SaxParseSession* From(void* context);
  static int Read(void* context, char* buffer, int length);
  static void OnInternalSubset(void* context, const xmlChar* name, const xmlChar* external_id,
                               const xmlChar* system_id);
  static void OnEntityDecl(void* context, const xmlChar* name, int type, const xmlChar* public_id,
                           const xmlChar* system_id, xmlChar* content);
  static xmlEntityPtr OnGetEntity(void* context, const xmlChar* name);
  static xmlEntityPtr OnGetParameterEntity(void* context, const xmlChar* name);
  static void OnStartDocument(void* context);
  static void OnEndDocument(void* context);
  static void OnStartElement(void* context, const xmlChar* local_name, const xmlChar* prefix,
                             const xmlChar* uri, int namespace_count, const xmlChar** namespaces,
                             int attribute_count, int defaulted_count, const xmlChar** attributes);
  static void OnEndElement(void* context, const xmlChar* local_name, const xmlChar* prefix,
                           const xmlChar* uri);
  static void OnCharacters(void* context, const xmlChar* text, int length);
  static void OnProcessingInstruction(void* context, const xmlChar* target, const xmlChar* data);
  static void OnError(void* context, xmlErrorPtr error);
  static const xmlSAXHandler& Handler();

  // Stops `ctxt`, the context of a callback (an entity's content has one
  // of its own), and the parse's main context.
  void Halt(xmlParserCtxtPtr ctxt);
  // True when events must no longer reach the handlers; stops the parse
  // then.
  bool Halted(xmlParserCtxtPtr ctxt);
  // Ends the parse with `result` (from inside a SAX callback).
  void Stop(xmlParserCtxtPtr ctxt, HRESULT result);
  // Ends the parse with what `call` (a handler call) threw or returned.
  template <typename Call>
  void Deliver(xmlParserCtxtPtr ctxt, Call call);
  // Counts `units` of reported content against the expansion budget; false
  // (after a fatal error) once the budget is spent.
  bool Charge(xmlParserCtxtPtr ctxt, size_t units);
  // Reports a fatal error to the error handler and ends the parse; safe
  // inside libxml2's error callback (the parser is stopped later).
  void ReportFatal(HRESULT code, const char* message);
  // Reports an error or warning the parse survives; its handler's failure
  // ends the parse.
  void ReportRecoverable(bool warning, const char* message);

  SaxParseTools tools_;
  SaxParseOptions options_;
  const unsigned char* data_ = nullptr;
  size_t size_ = 0;
  size_t position_ = 0;
  xmlParserCtxtPtr ctxt_ = nullptr;
  int depth_ = 0;
  uint64_t reported_units_ = 0;  // names, values and text handed out so far
  uint64_t report_limit_ = 0;
  int last_line_ = 0;
  int last_column_ = 0;
  bool stopped_ = false;
  HRESULT result_ = S_OK;
  std::exception_ptr exception_;
};

}  // namespace zr::platform::msxml

#endif  // ZR_PLATFORM_MSXML_SAX_PARSE_SESSION_H_
