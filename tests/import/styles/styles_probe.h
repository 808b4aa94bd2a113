// StylesProbe: an import that reads a package's font table, theme and
// styles part, for the tests of the style list and the host style sheet.
#ifndef ZR_TESTS_IMPORT_STYLES_STYLES_PROBE_H_
#define ZR_TESTS_IMPORT_STYLES_STYLES_PROBE_H_

#include <cstdint>
#include <string>

#include "import/import_probe.h"
#include "runtime/text/wide_string.h"
#include "support/package_builder.h"

class StylesProbe : public ImportProbe {
 public:
  using CFImport::AppendHostStyleFormat;
  using CFImport::FindStyleByName;
  using CFImport::FindStyleByStyleId;
  using CFImport::LoadStyleProperties;
  using CFImport::ReadStyles;
  using ImportProbe::ImportProbe;

  // The style `index` (1-based).
  const StyleRecord& Style(uint32_t index) const { return m_styleState.styles.at(index - 1); }
  // The style of styleId `id` (ASCII); fails the test when there is none.
  const StyleRecord& StyleById(const std::string& id) const {
    const uint32_t index = FindStyleByStyleId(WideString(id.begin(), id.end()));
    EXPECT_NE(index, 0u) << id;
    return m_styleState.styles.at(index == 0 ? 0 : index - 1);
  }
};

// `styles_xml` as the body of a w:styles element (the w: prefix bound).
inline std::string StylesXml(const std::string& content) {
  return std::string("<w:styles xmlns:w=\"") + package_text::kWordNamespace + "\">" + content +
         "</w:styles>";
}

// A package with `styles` as its styles part (null: no styles part), opened
// by a StylesProbe that then reads its font table, theme and styles; `code`
// is what was thrown (0 for nothing).
class StylesRead {
 public:
  explicit StylesRead(const std::string* styles, uint16_t host_version = 1510, bool declared = true)
      : m_holder(BytesToGlobal(Build(styles, declared))), probe(m_holder.handle, host_version) {
    code = CodeOf([&] {
      probe.OpenDocument();
      probe.ReadFontTable();
      probe.ReadTheme();
      probe.ReadStyles();
    });
  }

  static Bytes Build(const std::string* styles, bool declared) {
    PackageBuilder builder = PackageBuilder::MinimalDocument();
    if (styles != nullptr) {
      if (declared) builder.AddOverride("/word/styles.xml", package_text::kStylesType);
      builder.Set("word/styles.xml", *styles);
    }
    return builder.Build();
  }

 private:
  struct Block {
    explicit Block(HGLOBAL h) : handle(h) {}
    ~Block() { GlobalFree(handle); }
    HGLOBAL handle;
  } m_holder;

 public:
  StylesProbe probe;
  int32_t code = -1;
};

#endif  // ZR_TESTS_IMPORT_STYLES_STYLES_PROBE_H_
