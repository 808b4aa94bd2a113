// The locator a reader hands to its content handler: it reports the
// position of the parse running on it, and zeros between parses. References
// are counted on the reader that owns it.
#ifndef ZR_PLATFORM_MSXML_SAX_LOCATOR_H_
#define ZR_PLATFORM_MSXML_SAX_LOCATOR_H_

#include "msxml.h"

namespace zr::platform::msxml {

// What a locator asks of the parse it reports on.
class SaxPositionSource {
 public:
  virtual int Line() const = 0;
  virtual int Column() const = 0;

 protected:
  ~SaxPositionSource() = default;
};

class SaxLocator final : public ISAXLocator {
 public:
  // REQUIRES: `owner` outlives the locator.
  explicit SaxLocator(IUnknown* owner) : owner_(owner) {}
  SaxLocator(const SaxLocator&) = delete;
  SaxLocator& operator=(const SaxLocator&) = delete;

  // The parse to report on; null between parses.
  void Attach(const SaxPositionSource* source) { source_ = source; }

  // IUnknown:
  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override { return owner_->AddRef(); }
  ULONG Release() override { return owner_->Release(); }

  // ISAXLocator:
  HRESULT getColumnNumber(int* column) override;
  HRESULT getLineNumber(int* line) override;
  HRESULT getPublicId(const WCHAR** public_id) override;
  HRESULT getSystemId(const WCHAR** system_id) override;

 private:
  IUnknown* owner_;
  const SaxPositionSource* source_ = nullptr;
};

}  // namespace zr::platform::msxml

#endif  // ZR_PLATFORM_MSXML_SAX_LOCATOR_H_
