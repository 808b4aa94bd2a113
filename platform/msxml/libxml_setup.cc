/*
 * Silences libxml2's error output and blocks its external entity loading for the lifetime of scope
 * objects. The loader is process-wide and installed once, while the count it consults belongs to
 * each thread.
 */
#include "msxml/libxml_setup.h"

#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <mutex>

namespace zr::platform::msxml {

namespace {

std::once_flag g_ready;
xmlExternalEntityLoader g_previous_loader = nullptr;
// A count, not a flag: when a nested scope ends, the outer parse must still be refused its
// external entities.
thread_local int t_parses_running = 0;

xmlParserInputPtr RefusingLoader(const char* url, const char* id, xmlParserCtxtPtr ctxt) {
  if (t_parses_running > 0) return nullptr;
  return g_previous_loader != nullptr ? g_previous_loader(url, id, ctxt) : nullptr;
}

void DropMessage(void*, const char*, ...) {}
void DropError(void*, xmlErrorPtr) {}

}  // namespace

void EnsureLibxmlReady() {
  std::call_once(g_ready, [] {
    xmlInitParser();
    // Saved before ours is installed, because RefusingLoader passes requests on to it from then
    // on.
    g_previous_loader = xmlGetExternalEntityLoader();
    xmlSetExternalEntityLoader(RefusingLoader);
  });
}

LibxmlErrorScope::LibxmlErrorScope()
    : saved_generic_(xmlGenericError),
      saved_generic_context_(xmlGenericErrorContext),
      saved_structured_(xmlStructuredError),
      saved_structured_context_(xmlStructuredErrorContext) {
  xmlSetGenericErrorFunc(nullptr, DropMessage);
  xmlSetStructuredErrorFunc(nullptr, DropError);
}

// Scopes must end in reverse order of creation, since each puts back what it found.
LibxmlErrorScope::~LibxmlErrorScope() {
  xmlSetStructuredErrorFunc(saved_structured_context_, saved_structured_);
  xmlSetGenericErrorFunc(saved_generic_context_, saved_generic_);
}

LibxmlParseScope::LibxmlParseScope() { ++t_parses_running; }

LibxmlParseScope::~LibxmlParseScope() { --t_parses_running; }

}  // namespace zr::platform::msxml
