// Decoding of the XML entities the import meets in captured text.
#ifndef ZR_RUNTIME_TEXT_XML_ENTITY_H_
#define ZR_RUNTIME_TEXT_XML_ENTITY_H_

#include "win32.h"

// The unit that an XML entity (the text between "&" and ";") stands for:
// "amp", "apos", "gt", "lt", "nbsp", "quot", or "#" and decimal digits (a
// code from 32 to 65535; any other code, also an overflowing one, gives
// "X"). 0 for anything else, a null or empty text and "#x41" included.
WCHAR DecodeXmlEntity(const WCHAR* entity);

#endif  // ZR_RUNTIME_TEXT_XML_ENTITY_H_
