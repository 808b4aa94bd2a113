#include "runtime/com/msxml_version.h"

#include "msxml.h"

const MsxmlVersion kMsxmlVersions[kMsxmlVersionCount] = {
    {&CLSID_SAXAttributes60, &CLSID_MXXMLWriter60, WTEXT("Msxml2.SAXXMLReader.6.0")},
    {&CLSID_SAXAttributes40, &CLSID_MXXMLWriter40, WTEXT("Msxml2.SAXXMLReader.4.0")},
    {&CLSID_SAXAttributes30, &CLSID_MXXMLWriter30, WTEXT("Msxml2.SAXXMLReader.3.0")},
};
