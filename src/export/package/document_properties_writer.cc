// The document property parts: "/docProps/core.xml" with the title and
// "/docProps/app.xml" with the name of the writing application, which the
// import reads back to recognise packages of this library.
#include "export/cf_export.h"
#include "runtime/library_entry.h"
#include "runtime/names/name_tables.h"
#include "runtime/text/wide_string.h"

namespace {

constexpr WCHAR kCorePartName[] = WTEXT("/docProps/core.xml");
constexpr WCHAR kAppPartName[] = WTEXT("/docProps/app.xml");
// The buffer of the application text: at most 31 characters and the NUL.
constexpr int kApplicationBufferSize = 32;

// The library's identifier, string resource 101; "ZR_DOX" when it cannot be
// loaded.
WideString ApplicationText() {
  char buffer[kApplicationBufferSize] = {};
  const int length = LoadStringA(FilterModule(), kFilterIdentifierResource, buffer, sizeof buffer);
  if (length <= 0) return WTEXT("ZR_DOX");
  WideString text;
  for (int i = 0; i < length && i < kApplicationBufferSize - 1; ++i) {
    text.push_back(static_cast<unsigned char>(buffer[i]));
  }
  return text;
}

}  // namespace

void CFExport::WriteCoreProperties() {
  XmlWriterNode* root = AddPart(kCorePartName, kContentTypeCoreProperties);
  if (root == nullptr) return;
  const NamespaceRecord declared[] = {kNamespaceTable[kNsDcElements], kNamespaceTable[kNsDcTerms],
                                      kNamespaceTable[kNsDcmiType],
                                      kNamespaceTable[kNsXmlSchemaInstance]};
  root->CreateRootElement(kElementCoreProperties, NamespacePrefix(kNsCoreProperties),
                          NamespaceUri(kNsCoreProperties), declared);
  root->AddChild(kElementTitle, NamespacePrefix(kNsDcElements), NamespaceUri(kNsDcElements))
      ->SetText(m_image.title);
  root->Finish(false);
}

void CFExport::WriteAppProperties() {
  XmlWriterNode* root = AddPart(kAppPartName, kContentTypeExtendedProperties);
  if (root == nullptr) return;
  const NamespaceRecord declared[] = {kNamespaceTable[kNsDocPropsVTypes]};
  root->CreateRootElement(kElementProperties, nullptr, NamespaceUri(kNsExtendedProperties),
                          declared);
  root->AddChild(kElementApplication)->SetText(ApplicationText());
  root->Finish(false);
}
