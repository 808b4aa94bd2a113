#include "msxml/libxml_setup.h"

#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <mutex>

namespace zr::platform::msxml {

namespace {

std::once_flag g_ready;
xmlExternalEntityLoader g_previous_loader = nullptr;
thread_local int t_parses_running = 0;

xmlParserInputPtr RefusingLoader(const char* url, const char* id, xmlParserCtxtPtr ctxt) {
  if (t_parses_running > 0) return nullptr;
  return g_previous_loader != nullptr ? g_previous_loader(url, id, ctxt) : nullptr;
}

void DropMessage(void*, const char*, ...) {}

}  // namespace

void EnsureLibxmlReady() {
  std::call_once(g_ready, [] {
    xmlInitParser();
    g_previous_loader = xmlGetExternalEntityLoader();
    xmlSetExternalEntityLoader(RefusingLoader);
  });
}

LibxmlParseScope::LibxmlParseScope()
    : saved_handler_(xmlGenericError), saved_context_(xmlGenericErrorContext) {
  ++t_parses_running;
  xmlSetGenericErrorFunc(nullptr, DropMessage);
}

LibxmlParseScope::~LibxmlParseScope() {
  xmlSetGenericErrorFunc(saved_context_, saved_handler_);
  --t_parses_running;
}

}  // namespace zr::platform::msxml
