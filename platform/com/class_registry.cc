// The class registry: a fixed table of the classes this platform serves,
// with a removal mark per class for the test control.
#include <atomic>
#include <cstring>

#include "com.h"
#include "com_classes.h"
#include "msxml.h"
#include "msxml/msxml_classes.h"
#include "ole/com_thread_state.h"

namespace {

using zr::platform::msxml::CreateDomDocument;
using zr::platform::msxml::CreateMxAttributes;
using zr::platform::msxml::CreateMxXmlWriter;
using zr::platform::msxml::CreateSaxXmlReader;

// A plain function pointer, so table entries may be captureless lambdas that fix the version
// number, or a function with this signature such as CreateDomDocument.
typedef HRESULT (*ClassFactory)(REFIID iid, void** object);

struct RegisteredClass {
  const WCHAR* prog_id;
  const CLSID* clsid;
  ClassFactory create;
};

// An entry's position here is also its index in g_removed, so the lookups hand around indexes
// rather than copies of entries.
const RegisteredClass kClasses[] = {
    {WTEXT("Msxml2.SAXXMLReader.6.0"), &CLSID_SAXXMLReader60,
     [](REFIID iid, void** object) { return CreateSaxXmlReader(60, iid, object); }},
    {WTEXT("Msxml2.SAXXMLReader.4.0"), &CLSID_SAXXMLReader40,
     [](REFIID iid, void** object) { return CreateSaxXmlReader(40, iid, object); }},
    {WTEXT("Msxml2.SAXXMLReader.3.0"), &CLSID_SAXXMLReader30,
     [](REFIID iid, void** object) { return CreateSaxXmlReader(30, iid, object); }},
    {WTEXT("Msxml2.SAXAttributes.6.0"), &CLSID_SAXAttributes60,
     [](REFIID iid, void** object) { return CreateMxAttributes(60, iid, object); }},
    {WTEXT("Msxml2.SAXAttributes.4.0"), &CLSID_SAXAttributes40,
     [](REFIID iid, void** object) { return CreateMxAttributes(40, iid, object); }},
    {WTEXT("Msxml2.SAXAttributes.3.0"), &CLSID_SAXAttributes30,
     [](REFIID iid, void** object) { return CreateMxAttributes(30, iid, object); }},
    {WTEXT("Msxml2.MXXMLWriter.6.0"), &CLSID_MXXMLWriter60,
     [](REFIID iid, void** object) { return CreateMxXmlWriter(60, iid, object); }},
    {WTEXT("Msxml2.MXXMLWriter.4.0"), &CLSID_MXXMLWriter40,
     [](REFIID iid, void** object) { return CreateMxXmlWriter(40, iid, object); }},
    {WTEXT("Msxml2.MXXMLWriter.3.0"), &CLSID_MXXMLWriter30,
     [](REFIID iid, void** object) { return CreateMxXmlWriter(30, iid, object); }},
    {WTEXT("Msxml2.DOMDocument.3.0"), &CLSID_DOMDocument30, CreateDomDocument},
};

constexpr size_t kClassCount = sizeof kClasses / sizeof kClasses[0];

// Classes known by name only, as an embedded object's storage names them:
// ProgIDFromCLSID answers them, nothing creates them.
struct NamedClass {
  const WCHAR* prog_id;
  CLSID clsid;
};

// Only ProgIDFromCLSID reads this table. CLSIDFromProgID("Package") therefore fails with
// CO_E_CLASSSTRING although the reverse lookup succeeds.
const NamedClass kNamedClasses[] = {
    {WTEXT("Package"),
     {0x0003000C, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}}},
};

// Set by ZrTestRemoveClass, one per entry of kClasses.
std::atomic<bool> g_removed[kClassCount];

// The acquire load pairs with the release stores of the two test controls, which may run on
// another thread.
bool IsAvailable(size_t index) { return !g_removed[index].load(std::memory_order_acquire); }

WCHAR AsciiLower(WCHAR c) { return (c >= u'A' && c <= u'Z') ? static_cast<WCHAR>(c + 32) : c; }

// Compares without regard to ASCII case; other characters must match exactly. A shorter string
// differs at its terminator ("Msxml2" against "Msxml2.X" compares 0 with '.'), so neither string
// is read past its end.
bool SameProgId(const WCHAR* a, const WCHAR* b) {
  for (;; ++a, ++b) {
    if (AsciiLower(*a) != AsciiLower(*b)) return false;
    if (*a == 0) return true;
  }
}

// Index of the class with that program id (removed ones included); -1.
long FindByProgId(const WCHAR* prog_id) {
  for (size_t i = 0; i < kClassCount; ++i)
    if (SameProgId(kClasses[i].prog_id, prog_id)) return static_cast<long>(i);
  return -1;
}

// The available class with that id, or null.
const RegisteredClass* FindAvailable(REFCLSID clsid) {
  // A removed entry is skipped like an unknown id, so callers can't tell the two apart.
  for (size_t i = 0; i < kClassCount; ++i)
    if (*kClasses[i].clsid == clsid && IsAvailable(i)) return &kClasses[i];
  return nullptr;
}

}  // namespace

// Clears the output before the remaining checks, so each of their failures leaves a null object.
// The arguments and the thread's state are checked before the table is searched, and the result of
// the entry's factory is returned as it is.
ZR_PLATFORM_API HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid,
                                         LPVOID* object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (!ComInitialisedOnThisThread()) return CO_E_NOTINITIALIZED;
  if (outer != nullptr) return CLASS_E_NOAGGREGATION;
  // The context is a mask: other bits may be set too, as in CLSCTX_ALL, as long as the in-process
  // bit is among them.
  if ((context & CLSCTX_INPROC_SERVER) == 0) return REGDB_E_CLASSNOTREG;
  const RegisteredClass* entry = FindAvailable(clsid);
  if (entry == nullptr) return REGDB_E_CLASSNOTREG;
  return entry->create(iid, object);
}

// An unknown or removed name zeroes the output id; a null argument returns before anything is
// written.
ZR_PLATFORM_API HRESULT CLSIDFromProgID(LPCOLESTR prog_id, LPCLSID clsid) {
  if (prog_id == nullptr || clsid == nullptr) return E_INVALIDARG;
  const long index = FindByProgId(prog_id);
  if (index < 0 || !IsAvailable(static_cast<size_t>(index))) {
    std::memset(clsid, 0, sizeof *clsid);
    return CO_E_CLASSSTRING;
  }
  *clsid = *kClasses[index].clsid;
  return S_OK;
}

// On success the caller owns the returned string and releases it with CoTaskMemFree; on failure
// after the null check the output is null.
ZR_PLATFORM_API HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* prog_id) {
  if (prog_id == nullptr) return E_INVALIDARG;
  *prog_id = nullptr;
  const WCHAR* name = nullptr;
  if (const RegisteredClass* entry = FindAvailable(clsid); entry != nullptr) name = entry->prog_id;
  for (const NamedClass& named : kNamedClasses)
    if (named.clsid == clsid) name = named.prog_id;
  if (name == nullptr) return REGDB_E_CLASSNOTREG;
  size_t length = 0;
  while (name[length] != 0) ++length;
  // The extra unit holds the terminator: "Package" has 7 units, so 8 units or 16 bytes are
  // allocated and copied.
  auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc((length + 1) * sizeof(OLECHAR)));
  if (copy == nullptr) return E_OUTOFMEMORY;
  std::memcpy(copy, name, (length + 1) * sizeof(OLECHAR));
  *prog_id = copy;
  return S_OK;
}

// Starts nothing and only rejects null.
ZR_PLATFORM_API HRESULT OleRun(IUnknown* object) { return object == nullptr ? E_INVALIDARG : S_OK; }

// Hides a class from later lookups until ZrTestRestoreClasses; objects already created are not
// touched. Removing a class twice still returns TRUE, and a name absent from kClasses returns
// FALSE.
ZR_PLATFORM_API BOOL ZrTestRemoveClass(const WCHAR* prog_id) {
  if (prog_id == nullptr) return FALSE;
  const long index = FindByProgId(prog_id);
  if (index < 0) return FALSE;
  g_removed[index].store(true, std::memory_order_release);
  return TRUE;
}

ZR_PLATFORM_API void ZrTestRestoreClasses(void) {
  for (auto& removed : g_removed) removed.store(false, std::memory_order_release);
}
