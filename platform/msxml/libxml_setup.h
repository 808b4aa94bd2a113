// The process-wide side of libxml2 for the MSXML stand-in: the library is
// initialised once, and an external-entity loader is put in front of the
// existing one that refuses every request made on a thread while one of our
// parses runs there (other users of libxml2 in the process keep theirs).
#ifndef ZR_PLATFORM_MSXML_LIBXML_SETUP_H_
#define ZR_PLATFORM_MSXML_LIBXML_SETUP_H_

#include <libxml/xmlerror.h>

namespace zr::platform::msxml {

// Initialises libxml2 and installs the loader, once per process.
void EnsureLibxmlReady();

// Marks the calling thread as running one of our parses for its lifetime:
// the loader refuses, and messages libxml2 would print without a parser
// context are dropped. Scopes nest.
class LibxmlParseScope {
 public:
  LibxmlParseScope();
  ~LibxmlParseScope();
  LibxmlParseScope(const LibxmlParseScope&) = delete;
  LibxmlParseScope& operator=(const LibxmlParseScope&) = delete;

 private:
  xmlGenericErrorFunc saved_handler_;
  void* saved_context_;
};

}  // namespace zr::platform::msxml

#endif  // ZR_PLATFORM_MSXML_LIBXML_SETUP_H_
