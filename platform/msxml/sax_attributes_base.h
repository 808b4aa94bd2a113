// The parts of ISAXAttributes that follow from the others: single names by
// index and every lookup by name. A list implements getLength, getName,
// getType and getValue; searches are linear (attribute lists are short).
#ifndef ZR_PLATFORM_MSXML_SAX_ATTRIBUTES_BASE_H_
#define ZR_PLATFORM_MSXML_SAX_ATTRIBUTES_BASE_H_

#include "msxml.h"

namespace zr::platform::msxml {

class SaxAttributesBase : public ISAXAttributes {
 public:
  // ISAXAttributes:
  HRESULT getURI(int index, const WCHAR** uri, int* uri_length) override;
  HRESULT getLocalName(int index, const WCHAR** local_name, int* local_name_length) override;
  HRESULT getQName(int index, const WCHAR** qname, int* qname_length) override;
  HRESULT getIndexFromName(const WCHAR* uri, int uri_length, const WCHAR* local_name,
                           int local_name_length, int* index) override;
  HRESULT getIndexFromQName(const WCHAR* qname, int qname_length, int* index) override;
  HRESULT getTypeFromName(const WCHAR* uri, int uri_length, const WCHAR* local_name,
                          int local_name_length, const WCHAR** type, int* type_length) override;
  HRESULT getTypeFromQName(const WCHAR* qname, int qname_length, const WCHAR** type,
                           int* type_length) override;
  HRESULT getValueFromName(const WCHAR* uri, int uri_length, const WCHAR* local_name,
                           int local_name_length, const WCHAR** value, int* value_length) override;
  HRESULT getValueFromQName(const WCHAR* qname, int qname_length, const WCHAR** value,
                            int* value_length) override;

 protected:
  ~SaxAttributesBase() = default;
};

// The type every attribute of a reader has: "CDATA".
extern const WCHAR kCdataType[];
constexpr int kCdataTypeLength = 5;

}  // namespace zr::platform::msxml

#endif  // ZR_PLATFORM_MSXML_SAX_ATTRIBUTES_BASE_H_
