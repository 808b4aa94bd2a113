/*
 * Looks up an MSXML version's classes in a table indexed by the enum value, so V40 (1) picks the
 * second row.
 */
#include "runtime/com/msxml_version.h"

#include <cstddef>

#include "msxml.h"

namespace {

// In MsxmlVersion order.
const MsxmlClasses kMsxmlClasses[] = {
    {&CLSID_SAXAttributes60, &CLSID_MXXMLWriter60, WTEXT("Msxml2.SAXXMLReader.6.0"), nullptr},
    {&CLSID_SAXAttributes40, &CLSID_MXXMLWriter40, WTEXT("Msxml2.SAXXMLReader.4.0"), nullptr},
    {&CLSID_SAXAttributes30, &CLSID_MXXMLWriter30, WTEXT("Msxml2.SAXXMLReader.3.0"),
     &CLSID_DOMDocument30},
};

}  // namespace

// Callers must rule out None first: its -1 is no valid index.
const MsxmlClasses& MsxmlClassesOf(MsxmlVersion version) {
  return kMsxmlClasses[static_cast<size_t>(version)];
}
