// What the stand-in and the system's services must agree on: the published
// class and interface identities of the MSXML objects, and that objects are
// created only on threads that initialised COM. Runs on both builds.
#include <gtest/gtest.h>

#include <thread>

#include "com.h"
#include "com_classes.h"
#include "msxml.h"
#include "ole.h"
#include "runtime/text/wide_string.h"

namespace {

struct PublishedClass {
  const WCHAR* progId;
  const CLSID* clsid;
  const IID* iid;  // an interface the class answers
};

const PublishedClass kClasses[] = {
    {WTEXT("Msxml2.SAXXMLReader.6.0"), &CLSID_SAXXMLReader60, &IID_ISAXXMLReader},
    {WTEXT("Msxml2.SAXXMLReader.4.0"), &CLSID_SAXXMLReader40, &IID_ISAXXMLReader},
    {WTEXT("Msxml2.SAXXMLReader.3.0"), &CLSID_SAXXMLReader30, &IID_ISAXXMLReader},
    {WTEXT("Msxml2.SAXAttributes.6.0"), &CLSID_SAXAttributes60, &IID_IMXAttributes},
    {WTEXT("Msxml2.SAXAttributes.4.0"), &CLSID_SAXAttributes40, &IID_ISAXAttributes},
    {WTEXT("Msxml2.SAXAttributes.3.0"), &CLSID_SAXAttributes30, &IID_IMXAttributes},
    {WTEXT("Msxml2.MXXMLWriter.6.0"), &CLSID_MXXMLWriter60, &IID_IMXWriter},
    {WTEXT("Msxml2.MXXMLWriter.4.0"), &CLSID_MXXMLWriter40, &IID_ISAXContentHandler},
    {WTEXT("Msxml2.MXXMLWriter.3.0"), &CLSID_MXXMLWriter30, &IID_IMXWriter},
    {WTEXT("Msxml2.DOMDocument.3.0"), &CLSID_DOMDocument30, &IID_IXMLDOMDocument},
};

// Each program id names the published class id, and the class answers the
// interface by its published id.
TEST(ComIdentities, ProgramIdsClassIdsAndInterfaceIdsArePublishedValues) {
  for (const PublishedClass& c : kClasses) {
    SCOPED_TRACE(::testing::PrintToString(WideString(c.progId)));
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(c.progId, &clsid), S_OK);
    EXPECT_TRUE(clsid == *c.clsid);
    IUnknown* object = nullptr;
    ASSERT_EQ(CoCreateInstance(*c.clsid, nullptr, CLSCTX_INPROC_SERVER, *c.iid,
                               reinterpret_cast<void**>(&object)),
              S_OK);
    ASSERT_NE(object, nullptr);
    object->Release();
  }
}

TEST(ComInitialisation, ObjectsAreCreatedOnlyOnThreadsThatInitialisedCom) {
  std::thread([] {
    void* object = &object;
    EXPECT_EQ(CoCreateInstance(CLSID_SAXXMLReader60, nullptr, CLSCTX_INPROC_SERVER,
                               IID_ISAXXMLReader, &object),
              CO_E_NOTINITIALIZED);
    EXPECT_EQ(object, nullptr);
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    ASSERT_EQ(CoCreateInstance(CLSID_SAXXMLReader60, nullptr, CLSCTX_INPROC_SERVER,
                               IID_ISAXXMLReader, &object),
              S_OK);
    static_cast<IUnknown*>(object)->Release();
    CoUninitialize();
  }).join();
}

}  // namespace
