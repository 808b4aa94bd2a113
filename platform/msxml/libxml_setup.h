// The process-wide side of libxml2 for the MSXML stand-in: the library is
// initialised once, and an external-entity loader is put in front of the
// existing one that refuses every request made on a thread while one of our
// parses runs there (other users of libxml2 in the process keep theirs).
// Every call into libxml2 that can report an error runs inside a
// LibxmlErrorScope, so that nothing it reports is printed.
#ifndef ZR_PLATFORM_MSXML_LIBXML_SETUP_H_
#define ZR_PLATFORM_MSXML_LIBXML_SETUP_H_

#include <libxml/xmlerror.h>

namespace zr::platform::msxml {

// Initialises libxml2 and installs the loader, once per process.
void EnsureLibxmlReady();

// Points the calling thread's libxml2 error handlers, generic and
// structured, at our own code for its lifetime: what libxml2 would report
// without a parser context of ours (an I/O error while a document is
// written, an allocation that fails) is dropped instead of printed. The
// handlers set before come back at its end. Scopes nest.
class LibxmlErrorScope {
 public:
  LibxmlErrorScope();
  ~LibxmlErrorScope();
  LibxmlErrorScope(const LibxmlErrorScope&) = delete;
  LibxmlErrorScope& operator=(const LibxmlErrorScope&) = delete;

 private:
  xmlGenericErrorFunc saved_generic_;
  void* saved_generic_context_;
  xmlStructuredErrorFunc saved_structured_;
  void* saved_structured_context_;
};

// Marks the calling thread as running one of our parses for its lifetime:
// the loader refuses, and the error handlers are ours (LibxmlErrorScope).
// Scopes nest.
class LibxmlParseScope {
 public:
  LibxmlParseScope();
  ~LibxmlParseScope();
  LibxmlParseScope(const LibxmlParseScope&) = delete;
  LibxmlParseScope& operator=(const LibxmlParseScope&) = delete;

 private:
  LibxmlErrorScope errors_;
};

}  // namespace zr::platform::msxml

#endif  // ZR_PLATFORM_MSXML_LIBXML_SETUP_H_
