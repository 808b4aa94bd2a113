/*
 * Feeds a byte buffer to libxml2 through Read and turns the SAX callbacks into handler calls. Run
 * makes the parser context, stores the session in its _private field, parses, frees the context
 * and only then returns or throws the outcome. An event callback finds its session with From,
 * gives up if Halted says so, converts names and text to UTF-16, and calls the handler through
 * Deliver. stopped_, result_ and exception_ carry a failure from the place it happens back to Run.
 * Nothing clears them again, so a session serves one Run or one Refuse.
 */
#include "msxml/sax_parse_session.h"

#include <libxml/SAX2.h>
#include <libxml/entities.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "kernel/allocation_control.h"
#include "msxml/libxml_setup.h"
#include "msxml/utf_text.h"

namespace zr::platform::msxml {

namespace {

const char kDtdProhibited[] = "A DOCTYPE is not allowed in this document.";
const char kTooDeep[] = "The elements are nested too deeply.";
const char kNotWellFormed[] = "The document is not well-formed.";
const char kExpandsTooMuch[] = "Entity expansion makes the document too large.";

// The part of the budget that does not depend on the input's size. A 100-byte document may report
// 2 * 100 + 1048576 = 1048776 units, which leaves small documents room for entities and defaulted
// attributes.
constexpr uint64_t kExpansionAllowance = 1 << 20;

// Null counts as empty: libxml2 passes null data for a processing instruction that has only a
// target.
size_t Length(const xmlChar* text) {
  return text == nullptr ? 0 : std::strlen(reinterpret_cast<const char*>(text));
}

// A NUL-terminated UTF-16 message made of libxml2's text, without the line
// end it carries.
std::u16string MessageText(const char* message) {
  std::u16string text;
  if (message == nullptr) return text;
  size_t length = std::strlen(message);
  while (length > 0 && (message[length - 1] == '\n' || message[length - 1] == '\r')) --length;
  // UTF-8 never needs more UTF-16 units than it has bytes, so the byte count is enough room to
  // convert into; the second resize cuts the string to the units written.
  text.resize(length);
  text.resize(Utf8ToUtf16(reinterpret_cast<const unsigned char*>(message), length, text.data()));
  return text;
}

}  // namespace

SaxParseSession::SaxParseSession(const SaxParseTools& tools, const SaxParseOptions& options)
    : tools_(tools), options_(options) {}

// Run leaves ctxt_ null whenever it returns, so the context is freed here only if an exception
// left Run early. The locator is detached first because it must not keep a pointer to a dead
// session.
SaxParseSession::~SaxParseSession() {
  tools_.locator->Attach(nullptr);
  if (ctxt_ != nullptr) {
    // xmlFreeParserCtxt does not free myDoc, so the document has to go separately.
    if (ctxt_->myDoc != nullptr) xmlFreeDoc(ctxt_->myDoc);
    ctxt_->myDoc = nullptr;
    xmlFreeParserCtxt(ctxt_);
  }
}

const xmlSAXHandler& SaxParseSession::Handler() {
  static const xmlSAXHandler handler = [] {
    xmlSAXHandler h;
    // Callbacks left null are skipped by libxml2; comments in the input, for one, produce no
    // event.
    std::memset(&h, 0, sizeof h);
    // Without this mark libxml2 ignores the namespace-aware element callbacks and serror.
    h.initialized = XML_SAX2_MAGIC;
    h.internalSubset = OnInternalSubset;
    h.entityDecl = OnEntityDecl;
    h.getEntity = OnGetEntity;
    h.getParameterEntity = OnGetParameterEntity;
    h.startDocument = OnStartDocument;
    h.endDocument = OnEndDocument;
    h.startElementNs = OnStartElement;
    h.endElementNs = OnEndElement;
    h.characters = OnCharacters;
    // CDATA sections and ignorable whitespace arrive as ordinary characters, so a handler cannot
    // tell them from other text.
    h.cdataBlock = OnCharacters;
    h.ignorableWhitespace = OnCharacters;
    h.processingInstruction = OnProcessingInstruction;
    h.serror = OnError;
    return h;
  }();
  return handler;
}

HRESULT SaxParseSession::Run(const unsigned char* data, size_t size, bool from_text) {
  EnsureLibxmlReady();
  data_ = data;
  size_ = size;
  position_ = 0;
  reported_units_ = 0;
  // The test keeps the doubling and the addition from wrapping around; a size too large for them
  // gets the highest possible limit instead.
  report_limit_ = static_cast<uint64_t>(size) > (UINT64_MAX - kExpansionAllowance) / 2
                      ? UINT64_MAX
                      : 2 * static_cast<uint64_t>(size) + kExpansionAllowance;
  if (!ConsumeAllocation()) return E_OUTOFMEMORY;
  // From making the context to freeing it, libxml2 runs as one of our parses.
  bool well_formed = false;
  {
    LibxmlParseScope scope;
    // The handler is copied into the context; its user data is the context
    // itself, so that libxml2's own SAX2 functions can be called with it.
    ctxt_ = xmlCreateIOParserCtxt(const_cast<xmlSAXHandler*>(&Handler()), nullptr, Read, nullptr,
                                  this, XML_CHAR_ENCODING_NONE);
    if (ctxt_ == nullptr) return E_OUTOFMEMORY;
    // Bytes made from a string are already UTF-8, whatever encoding their XML declaration names,
    // so obeying the declaration would misread them.
    xmlCtxtUseOptions(ctxt_, XML_PARSE_NONET | (from_text ? XML_PARSE_IGNORE_ENC : 0));
    // Internal entities are expanded; external ones stay unloaded because
    // XML_PARSE_NOENT is not set and the loader refuses.
    ctxt_->replaceEntities = 1;
    // Must be set before the parse starts: From finds the session through this field, and
    // callbacks do nothing for a null session.
    ctxt_->_private = this;
    // The cache recognises names by their address in this context's dictionary, so it can only be
    // reset once the context exists and must be reset before the first name arrives.
    tools_.names->Reset(ctxt_->dict);
    tools_.locator->Attach(this);
    xmlParseDocument(ctxt_);
    well_formed = ctxt_->wellFormed != 0;
    // Saved while the context still exists: the fatal error reported below comes after it is
    // freed, and a handler asking the locator for a position then gets these values.
    last_line_ = Line();
    last_column_ = Column();
    if (ctxt_->myDoc != nullptr) xmlFreeDoc(ctxt_->myDoc);
    ctxt_->myDoc = nullptr;
    xmlFreeParserCtxt(ctxt_);
    ctxt_ = nullptr;
    // The kept names are keyed by addresses in the old dictionary, which a later parse could see
    // again for different names.
    tools_.names->Reset(nullptr);
  }

  // Covers a parse that failed without a fatal error having reached OnError; if one did, stopped_
  // is set and the handler has already been told.
  if (!stopped_ && !well_formed) ReportFatal(XML_E_NOT_WELL_FORMED, kNotWellFormed);
  tools_.locator->Attach(nullptr);
  // Rethrown only here, with the context freed, so that no exception unwinds through libxml2's C
  // frames.
  if (exception_ != nullptr) std::rethrow_exception(exception_);
  return stopped_ ? result_ : S_OK;
}

// There is no context here, so a handler that asks for the position gets the saved line and
// column, which are 0 before any parse. What fatalError returns is ignored.
HRESULT SaxParseSession::Refuse(HRESULT code, const char* message) {
  tools_.locator->Attach(this);
  ReportFatal(code, message);
  tools_.locator->Attach(nullptr);
  if (exception_ != nullptr) std::rethrow_exception(exception_);
  return code;
}

int SaxParseSession::Line() const {
  return ctxt_ != nullptr ? xmlSAX2GetLineNumber(ctxt_) : last_line_;
}

int SaxParseSession::Column() const {
  return ctxt_ != nullptr ? xmlSAX2GetColumnNumber(ctxt_) : last_column_;
}

SaxParseSession* SaxParseSession::From(void* context) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(context);
  return ctxt != nullptr ? static_cast<SaxParseSession*>(ctxt->_private) : nullptr;
}

// libxml2 calls this until it returns 0, which means the end of the input. With 10 bytes and a
// length of 4 the calls return 4, 4, 2 and 0. position_ never passes size_, so the subtraction
// cannot wrap.
int SaxParseSession::Read(void* context, char* buffer, int length) {
  auto* session = static_cast<SaxParseSession*>(context);
  if (length <= 0) return 0;
  const size_t count = std::min(static_cast<size_t>(length), session->size_ - session->position_);
  if (count != 0) std::memcpy(buffer, session->data_ + session->position_, count);
  session->position_ += count;
  return static_cast<int>(count);
}

void SaxParseSession::Halt(xmlParserCtxtPtr ctxt) {
  xmlStopParser(ctxt);
  // When the callback belongs to an entity's own context, stopping that one alone would let the
  // main context carry on after the entity.
  if (ctxt_ != nullptr && ctxt != ctxt_) xmlStopParser(ctxt_);
}

// The flag can be set while the parser still runs, since the error paths only record the failure;
// testing it at the start of an event callback is what turns the record into a real stop.
bool SaxParseSession::Halted(xmlParserCtxtPtr ctxt) {
  if (!stopped_) return false;
  Halt(ctxt);
  return true;
}

void SaxParseSession::Stop(xmlParserCtxtPtr ctxt, HRESULT result) {
  // The first failure wins: a later one stops the parser again but leaves result_ as it was.
  if (!stopped_) {
    stopped_ = true;
    result_ = result;
  }
  Halt(ctxt);
}

bool SaxParseSession::Charge(xmlParserCtxtPtr ctxt, size_t units) {
  // Comparing with what is left avoids an overflowing sum, and works because reported_units_ never
  // exceeds report_limit_. With 6 units left, a charge of 10 is refused and the budget marked as
  // spent.
  if (units > report_limit_ - reported_units_) {
    reported_units_ = report_limit_;
    ReportFatal(XML_E_NOT_WELL_FORMED, kExpandsTooMuch);
    // ReportFatal only sets the flag, so the parser has to be stopped separately.
    Halt(ctxt);
    return false;
  }
  reported_units_ += units;
  return true;
}

template <typename Call>
void SaxParseSession::Deliver(xmlParserCtxtPtr ctxt, Call call) {
  HRESULT result = S_OK;
  try {
    result = call();
  } catch (...) {
    // Kept for Run to rethrow; E_FAIL merely marks the parse as failed, since the exception takes
    // precedence over the result.
    exception_ = std::current_exception();
    Stop(ctxt, E_FAIL);
    return;
  }
  // Success codes other than S_OK, such as S_FALSE, let the parse go on.
  if (FAILED(result)) Stop(ctxt, result);
}

void SaxParseSession::ReportFatal(HRESULT code, const char* message) {
  if (stopped_) return;
  // Set before the handler is called, so that only the first fatal error is reported and the parse
  // ends whatever the handler returns or throws.
  stopped_ = true;
  result_ = code;
  if (tools_.errors == nullptr) return;
  try {
    std::u16string text;
    try {
      text = MessageText(message);
    } catch (const std::bad_alloc&) {
      // The handler still learns of the error and its code when there is no memory for the text.
      text.clear();  // the empty message needs no memory
    }
    tools_.errors->fatalError(tools_.locator, text.c_str(), code);
  } catch (...) {
    exception_ = std::current_exception();
  }
}

// Unlike a fatal error, this leaves the decision to the handler: a success code continues the
// parse, a failure code becomes its result. Memory running out while the message is built is
// caught like a handler's exception and also ends the parse.
void SaxParseSession::ReportRecoverable(bool warning, const char* message) {
  if (stopped_ || tools_.errors == nullptr) return;
  HRESULT result = S_OK;
  try {
    const std::u16string text = MessageText(message);
    result = warning ? tools_.errors->ignorableWarning(tools_.locator, text.c_str(), S_FALSE)
                     : tools_.errors->error(tools_.locator, text.c_str(), XML_E_NOT_WELL_FORMED);
  } catch (...) {
    exception_ = std::current_exception();
    stopped_ = true;
    result_ = E_FAIL;
    return;
  }
  if (FAILED(result)) {
    stopped_ = true;
    result_ = result;
  }
}

void SaxParseSession::OnError(void* context, xmlErrorPtr error) {
  SaxParseSession* session = From(context);
  if (session == nullptr || error == nullptr || session->stopped_) return;
  // The parser cannot be stopped from inside its error callback; the next
  // SAX callback does it, and no event reaches a handler meanwhile.
  if (error->code == XML_ERR_NO_MEMORY) {
    // The error handler is not called for this; only the result of Run tells.
    session->stopped_ = true;
    session->result_ = E_OUTOFMEMORY;
    return;
  }
  // An unbound prefix and the other namespace errors are fatal here, as in
  // the reader this stands in for.
  const bool fatal = error->level == XML_ERR_FATAL ||
                     (error->level == XML_ERR_ERROR && error->domain == XML_FROM_NAMESPACE);
  // A namespace warning is not fatal and goes to ReportRecoverable like other warnings.
  if (fatal) {
    session->ReportFatal(XML_E_NOT_WELL_FORMED, error->message);
  } else if (error->level == XML_ERR_ERROR || error->level == XML_ERR_WARNING) {
    session->ReportRecoverable(error->level == XML_ERR_WARNING, error->message);
  }
}

void SaxParseSession::OnInternalSubset(void* context, const xmlChar* name,
                                       const xmlChar* external_id, const xmlChar* system_id) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(context);
  SaxParseSession* session = From(context);
  if (session == nullptr || session->Halted(ctxt)) return;
  // libxml2 makes this call for a DOCTYPE even when it has no bracketed part, so the option
  // refuses both forms.
  if (session->options_.prohibit_dtd) {
    session->ReportFatal(XML_E_NOT_WELL_FORMED, kDtdProhibited);
    session->Halt(ctxt);
    return;
  }
  // libxml2 keeps the declarations of the internal subset in a document of
  // the context; it is freed with the parse.
  if (ctxt->myDoc == nullptr) {
    if (!ConsumeAllocation()) return session->Stop(ctxt, E_OUTOFMEMORY);
    // OnStartDocument replaces the libxml2 function that would have made this document, and
    // xmlSAX2InternalSubset does nothing without one.
    ctxt->myDoc = xmlNewDoc(ctxt->version);
    if (ctxt->myDoc == nullptr) return session->Stop(ctxt, E_OUTOFMEMORY);
    if (ctxt->dictNames && ctxt->dict != nullptr) {
      // The document's strings may come from the context's dictionary, and xmlFreeDoc needs to
      // know it to leave them alone. It also drops one reference to the dictionary, hence the
      // extra one taken here.
      ctxt->myDoc->dict = ctxt->dict;
      xmlDictReference(ctxt->dict);
    }
  }
  xmlSAX2InternalSubset(ctxt, name, external_id, system_id);
}

void SaxParseSession::OnEntityDecl(void* context, const xmlChar* name, int type,
                                   const xmlChar* public_id, const xmlChar* system_id,
                                   xmlChar* content) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(context);
  SaxParseSession* session = From(context);
  if (session == nullptr || session->Halted(ctxt) || ctxt->myDoc == nullptr) return;
  xmlSAX2EntityDecl(ctxt, name, type, public_id, system_id, content);
}

// Entities are looked up among the predefined ones and the declarations of
// the internal subset only; nothing is fetched for an external one.
xmlEntityPtr SaxParseSession::OnGetEntity(void* context, const xmlChar* name) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(context);
  // Outside the DTD a predefined name such as lt wins over a declaration of the same name in the
  // document.
  if (ctxt->inSubset == 0) {
    if (xmlEntityPtr predefined = xmlGetPredefinedEntity(name)) return predefined;
  }
  // Without a DOCTYPE there is no document, so a name that is not predefined stays unresolved.
  if (ctxt->myDoc == nullptr) return nullptr;
  return xmlGetDocEntity(ctxt->myDoc, name);
}

xmlEntityPtr SaxParseSession::OnGetParameterEntity(void* context, const xmlChar* name) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(context);
  if (ctxt->myDoc == nullptr) return nullptr;
  return xmlGetParameterEntity(ctxt->myDoc, name);
}

void SaxParseSession::OnStartDocument(void* context) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(context);
  SaxParseSession* session = From(context);
  if (session == nullptr || session->Halted(ctxt)) return;
  ISAXContentHandler* content = session->tools_.content;
  if (content == nullptr) return;
  session->Deliver(ctxt, [&] { return content->putDocumentLocator(session->tools_.locator); });
  // putDocumentLocator may have failed or thrown, and then startDocument must not follow.
  if (session->stopped_) return;
  session->Deliver(ctxt, [&] { return content->startDocument(); });
}

void SaxParseSession::OnEndDocument(void* context) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(context);
  SaxParseSession* session = From(context);
  // libxml2 can reach this callback after an error too; endDocument is withheld then.
  if (session == nullptr || session->Halted(ctxt)) return;
  ISAXContentHandler* content = session->tools_.content;
  if (content == nullptr) return;
  session->Deliver(ctxt, [&] { return content->endDocument(); });
}

void SaxParseSession::OnStartElement(void* context, const xmlChar* local_name,
                                     const xmlChar* prefix, const xmlChar* uri, int namespace_count,
                                     const xmlChar** namespaces, int attribute_count,
                                     int /*defaulted_count*/, const xmlChar** attributes) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(context);
  SaxParseSession* session = From(context);
  if (session == nullptr || session->Halted(ctxt)) return;
  ++session->depth_;
  // The root has depth 1, so with a limit of 256 the element at depth 257 is refused. The count
  // lives in the session, so elements from an expanded entity add to those around the reference.
  if (session->depth_ > session->DepthLimit()) {
    session->ReportFatal(XML_E_NOT_WELL_FORMED, kTooDeep);
    session->Halt(ctxt);
    return;
  }
  SaxNameCache& names = *session->tools_.names;
  SaxReaderAttributes& list = *session->tools_.attributes;
  // Comes before the first lookup because the names found below must last until the handler
  // returns.
  names.EndEvent();
  const SaxName* name = names.Name(local_name, prefix, uri);
  if (name == nullptr) return session->Stop(ctxt, E_OUTOFMEMORY);
  // Content is charged in UTF-16 units, which no encoding of the input
  // packs into fewer bytes: a start tag takes at least its name and two
  // bytes of input.
  if (!session->Charge(ctxt, static_cast<size_t>(name->qname_length) + 2)) return;
  list.Clear();
  if (session->options_.namespace_prefixes) {
    for (int i = 0; i < namespace_count; ++i) {
      // The array holds pairs, prefix then URI. For xmlns:p="u" the charge is 7 units for the
      // qualified name and 1 for the value, against 11 bytes of input.
      const SaxName* declaration = names.Declaration(namespaces[2 * i], namespaces[2 * i + 1]);
      if (declaration == nullptr) return session->Stop(ctxt, E_OUTOFMEMORY);
      if (!session->Charge(ctxt, static_cast<size_t>(declaration->qname_length) +
                                     static_cast<size_t>(declaration->value_length)))
        return;
      if (!list.AddDeclaration(declaration)) return session->Stop(ctxt, E_OUTOFMEMORY);
    }
  }
  // Five pointers per attribute: local name, prefix, URI, value, value end;
  // defaulted attributes are the last ones.
  for (int i = 0; i < attribute_count; ++i) {
    const xmlChar** attribute = attributes + 5 * i;
    const SaxName* attribute_name = names.Name(attribute[0], attribute[1], attribute[2]);
    // The value has no terminator; its end pointer alone gives the length. The sign is tested
    // before the cast to size_t, which would turn a negative length into a huge one.
    const ptrdiff_t value_bytes = attribute[4] - attribute[3];
    size_t value_units = 0;
    if (attribute_name == nullptr || value_bytes < 0 ||
        !list.Add(attribute_name, attribute[3], static_cast<size_t>(value_bytes), &value_units))
      return session->Stop(ctxt, E_OUTOFMEMORY);
    // Charged after the conversion, which yields the number of units. Defaulted attributes are
    // charged too, although their text is not in the start tag.
    if (!session->Charge(ctxt, static_cast<size_t>(attribute_name->qname_length) + value_units))
      return;
  }
  ISAXContentHandler* content = session->tools_.content;
  if (content == nullptr) return;
  session->Deliver(ctxt, [&] {
    return content->startElement(name->uri, name->uri_length, name->local_name,
                                 name->local_name_length, name->qname, name->qname_length, &list);
  });
}

void SaxParseSession::OnEndElement(void* context, const xmlChar* local_name, const xmlChar* prefix,
                                   const xmlChar* uri) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(context);
  SaxParseSession* session = From(context);
  if (session == nullptr || session->Halted(ctxt)) return;
  // Undoes the increment of the matching start tag. The end tag is not charged, as the name was
  // paid for there.
  --session->depth_;
  SaxNameCache& names = *session->tools_.names;
  names.EndEvent();
  const SaxName* name = names.Name(local_name, prefix, uri);
  if (name == nullptr) return session->Stop(ctxt, E_OUTOFMEMORY);
  ISAXContentHandler* content = session->tools_.content;
  if (content == nullptr) return;
  session->Deliver(ctxt, [&] {
    return content->endElement(name->uri, name->uri_length, name->local_name,
                               name->local_name_length, name->qname, name->qname_length);
  });
}

// libxml2 may split one run of text over several calls, so a handler has to join the pieces
// itself.
void SaxParseSession::OnCharacters(void* context, const xmlChar* text, int length) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(context);
  SaxParseSession* session = From(context);
  if (session == nullptr || session->Halted(ctxt) || length <= 0) return;
  CountedBuffer<WCHAR>& buffer = *session->tools_.text;
  // One unit per byte is enough: a three-byte character becomes one unit, a four-byte one becomes
  // two. The buffer is shared by later events, so the text lasts only for the handler's call.
  if (!buffer.Reserve(static_cast<size_t>(length))) return session->Stop(ctxt, E_OUTOFMEMORY);
  const size_t units = Utf8ToUtf16(text, static_cast<size_t>(length), buffer.data());
  if (!session->Charge(ctxt, units)) return;
  ISAXContentHandler* content = session->tools_.content;
  if (content == nullptr) return;
  session->Deliver(ctxt,
                   [&] { return content->characters(buffer.data(), static_cast<int>(units)); });
}

void SaxParseSession::OnProcessingInstruction(void* context, const xmlChar* target,
                                              const xmlChar* data) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(context);
  SaxParseSession* session = From(context);
  if (session == nullptr || session->Halted(ctxt)) return;
  const size_t target_bytes = Length(target);
  const size_t data_bytes = Length(data);
  CountedBuffer<WCHAR>& buffer = *session->tools_.text;
  // Bounding the sum in bytes also bounds both unit counts, which are cast to int below.
  if (target_bytes + data_bytes > static_cast<size_t>(INT32_MAX) ||
      !buffer.Reserve(target_bytes + data_bytes))
    return session->Stop(ctxt, E_OUTOFMEMORY);
  // Target and data share the buffer, one behind the other. For the target go with the data x="1",
  // units 0 and 1 hold the target, the data starts at unit 2 with length 5, and 7 units are
  // charged.
  const size_t target_units = Utf8ToUtf16(target, target_bytes, buffer.data());
  const size_t data_units = Utf8ToUtf16(data, data_bytes, buffer.data() + target_units);
  if (!session->Charge(ctxt, target_units + data_units)) return;
  ISAXContentHandler* content = session->tools_.content;
  if (content == nullptr) return;
  session->Deliver(ctxt, [&] {
    return content->processingInstruction(buffer.data(), static_cast<int>(target_units),
                                          buffer.data() + target_units,
                                          static_cast<int>(data_units));
  });
}

}  // namespace zr::platform::msxml
