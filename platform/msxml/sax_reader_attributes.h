// The attribute list a reader passes with startElement: the names come from
// the parse's name cache and the values of all attributes of the element
// sit in one reused UTF-16 buffer, so that an element costs no allocation
// once the buffers have grown. References are counted on the reader that
// owns the list.
#ifndef ZR_PLATFORM_MSXML_SAX_READER_ATTRIBUTES_H_
#define ZR_PLATFORM_MSXML_SAX_READER_ATTRIBUTES_H_

#include <cstddef>

#include "msxml.h"
#include "msxml/counted_buffer.h"
#include "msxml/sax_attributes_base.h"
#include "msxml/sax_name_cache.h"

namespace zr::platform::msxml {

class SaxReaderAttributes final : public SaxAttributesBase {
 public:
  // REQUIRES: `owner` outlives the list.
  explicit SaxReaderAttributes(IUnknown* owner) : owner_(owner) {}
  SaxReaderAttributes(const SaxReaderAttributes&) = delete;
  SaxReaderAttributes& operator=(const SaxReaderAttributes&) = delete;

  // Empties the list for the next element.
  void Clear() {
    entries_.clear();
    values_.clear();
  }
  // Appends a namespace declaration, whose value is its name's. False when
  // memory runs out.
  bool AddDeclaration(const SaxName* declaration);
  // Appends an attribute with `value_bytes` bytes of UTF-8 value and sets
  // `value_units` to the value's length in UTF-16. False when memory runs
  // out.
  bool Add(const SaxName* name, const unsigned char* value, size_t value_bytes,
           size_t* value_units);

  // IUnknown:
  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override { return owner_->AddRef(); }
  ULONG Release() override { return owner_->Release(); }

  // ISAXAttributes:
  HRESULT getLength(int* length) override;
  HRESULT getName(int index, const WCHAR** uri, int* uri_length, const WCHAR** local_name,
                  int* local_name_length, const WCHAR** qname, int* qname_length) override;
  HRESULT getType(int index, const WCHAR** type, int* type_length) override;
  HRESULT getValue(int index, const WCHAR** value, int* value_length) override;

 private:
  struct Entry {
    const SaxName* name;
    size_t value_offset;  // in values_, unless the value is the name's
    int value_length;
    bool declaration;
  };

  bool Valid(int index) const { return index >= 0 && static_cast<size_t>(index) < entries_.size(); }

  IUnknown* owner_;
  CountedBuffer<Entry> entries_;
  CountedBuffer<WCHAR> values_;
};

}  // namespace zr::platform::msxml

#endif  // ZR_PLATFORM_MSXML_SAX_READER_ATTRIBUTES_H_
