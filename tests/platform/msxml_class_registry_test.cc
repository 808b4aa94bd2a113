/*
 * Tests how MSXML classes are found by program id or class id, how unsuitable requests are
 * refused, and how removing versions changes what an importer would choose. A program id is
 * resolved to a class id, which is then used to create an object with a requested interface.
 * Removing classes changes state shared with the other tests, so the test that does so restores
 * them at its end.
 */
#include <gtest/gtest.h>

#include "com_classes.h"
#include "msxml.h"
#include "platform/msxml_test_support.h"
#include "runtime/text/wide_string.h"

namespace {

using msxml_test::Ref;

// The version choice of an import: the first of 6.0, 4.0 and 3.0 whose
// attributes object can be created; -1 when none can.
int ChooseVersion() {
  const CLSID* const kAttributes[] = {&CLSID_SAXAttributes60, &CLSID_SAXAttributes40,
                                      &CLSID_SAXAttributes30};
  // The index doubles as the result: 0 for 6.0, 1 for 4.0, 2 for 3.0. The order of the array is
  // therefore the order of preference.
  for (int i = 0; i < 3; ++i) {
    Ref<IMXAttributes> attributes;
    if (SUCCEEDED(CoCreateInstance(*kAttributes[i], nullptr,
                                   CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IMXAttributes,
                                   attributes.OutVoid())))
      return i;
  }
  return -1;
}

void RemoveVersion(const WCHAR* version) {
  for (const WCHAR* kind : {WTEXT("SAXXMLReader"), WTEXT("SAXAttributes"), WTEXT("MXXMLWriter")}) {
    // Builds names such as "Msxml2.SAXAttributes.6.0". A version is gone only when its reader,
    // attributes and writer are removed; the DOM document class is not touched.
    WideString prog_id = WideString(WTEXT("Msxml2.")) + kind + WTEXT(".") + version;
    EXPECT_TRUE(ZrTestRemoveClass(prog_id.c_str()));
  }
}

TEST(MsxmlClassRegistryTest, FindsClassesByProgramIdAndClassId) {
  struct Case {
    const WCHAR* progId;
    const CLSID* clsid;
    const IID* iid;
  };
  const Case kCases[] = {
      {WTEXT("Msxml2.SAXXMLReader.6.0"), &CLSID_SAXXMLReader60, &IID_ISAXXMLReader},
      {WTEXT("msxml2.saxxmlreader.4.0"), &CLSID_SAXXMLReader40, &IID_ISAXXMLReader},
      {WTEXT("Msxml2.SAXXMLReader.3.0"), &CLSID_SAXXMLReader30, &IID_ISAXXMLReader},
      {WTEXT("Msxml2.SAXAttributes.6.0"), &CLSID_SAXAttributes60, &IID_ISAXAttributes},
      {WTEXT("Msxml2.MXXMLWriter.3.0"), &CLSID_MXXMLWriter30, &IID_ISAXContentHandler},
      {WTEXT("Msxml2.DOMDocument.3.0"), &CLSID_DOMDocument30, &IID_IXMLDOMDocument},
  };
  for (const Case& c : kCases) {
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(c.progId, &clsid), S_OK);
    EXPECT_TRUE(clsid == *c.clsid);
    Ref<IUnknown> object;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, 7, *c.iid, object.OutVoid()), S_OK);
    EXPECT_EQ(OleRun(object.get()), S_OK);
    // Not an interface of any of these objects: refused with a null pointer.
    void* other = &clsid;
    EXPECT_EQ(object->QueryInterface(IID_IStream, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
  }
  LPOLESTR prog_id = nullptr;
  ASSERT_EQ(ProgIDFromCLSID(CLSID_MXXMLWriter40, &prog_id), S_OK);
  EXPECT_EQ(WideString(prog_id), WTEXT("Msxml2.MXXMLWriter.4.0"));
  // The returned string is allocated for the caller, who must release it with the COM task
  // allocator.
  CoTaskMemFree(prog_id);
}

TEST(MsxmlClassRegistryTest, RefusesWhatItCannotServe) {
  CLSID clsid{};
  EXPECT_EQ(CLSIDFromProgID(WTEXT("Msxml2.SAXXMLReader.5.0"), &clsid), CO_E_CLASSSTRING);
  // Non-null at first, so the check after the call shows that a failed creation clears the output.
  void* object = &clsid;
  // An interface id stands in for a class id that nobody has registered.
  EXPECT_EQ(CoCreateInstance(IID_IStream, nullptr, 7, IID_IUnknown, &object), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(
      CoCreateInstance(CLSID_SAXXMLReader60, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, &object),
      REGDB_E_CLASSNOTREG);
  Ref<IUnknown> outer(msxml_test::CreateByClsid<IUnknown>(CLSID_DOMDocument30, IID_IUnknown));
  // A non-null outer object asks for aggregation, which the reader class does not support.
  EXPECT_EQ(CoCreateInstance(CLSID_SAXXMLReader60, outer.get(), 7, IID_IUnknown, &object),
            CLASS_E_NOAGGREGATION);
  EXPECT_EQ(CoCreateInstance(CLSID_SAXXMLReader60, nullptr, 7, IID_IXMLDOMDocument, &object),
            E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
}

TEST(MsxmlClassRegistryTest, RemovedVersionsFallBackToOlderOnes) {
  EXPECT_EQ(ChooseVersion(), 0);
  // The removals add up: with 6.0 gone the choice moves to 4.0, then to 3.0, and finally to none.
  RemoveVersion(WTEXT("6.0"));
  EXPECT_EQ(ChooseVersion(), 1);
  CLSID clsid{};
  EXPECT_EQ(CLSIDFromProgID(WTEXT("Msxml2.SAXXMLReader.6.0"), &clsid), CO_E_CLASSSTRING);
  RemoveVersion(WTEXT("4.0"));
  EXPECT_EQ(ChooseVersion(), 2);
  EXPECT_NE(
      msxml_test::CreateByProgId<ISAXXMLReader>(WTEXT("Msxml2.SAXXMLReader.3.0"), IID_ISAXXMLReader)
          .get(),
      nullptr);
  RemoveVersion(WTEXT("3.0"));
  EXPECT_EQ(ChooseVersion(), -1);
  EXPECT_FALSE(ZrTestRemoveClass(WTEXT("Msxml2.Nothing")));
  // Needed for the tests that run afterwards, and checked by the choice returning to 6.0.
  ZrTestRestoreClasses();
  EXPECT_EQ(ChooseVersion(), 0);
}

}  // namespace
