// FontProbe: an import whose font registry, font choice and theme slots the
// font tests read, and a package opened with it.
#ifndef ZR_TESTS_IMPORT_FONTS_FONT_PROBE_H_
#define ZR_TESTS_IMPORT_FONTS_FONT_PROBE_H_

#include <string>
#include <string_view>

#include "import/import_probe.h"
#include "runtime/text/wide_string.h"
#include "support/package_builder.h"

class FontProbe : public ImportProbe {
 public:
  using ImportProbe::ImportProbe;

  // The face of entry `index` as UTF-8 (ASCII faces only).
  std::string FaceOf(size_t index) const {
    const WideStringView face = m_fontState.fonts.at(index).Face();
    return std::string(face.begin(), face.end());
  }
};

// A package opened by a FontProbe; `code` is what OpenDocument and the
// readers run by `read` threw (0 for nothing).
class OpenedPackage {
 public:
  explicit OpenedPackage(const Bytes& bytes)
      : m_holder(BytesToGlobal(bytes)), probe(m_holder.handle) {
    code = CodeOf([&] { probe.OpenDocument(); });
  }

  template <typename Read>
  int32_t Run(Read&& read) {
    return CodeOf([&] { read(probe); });
  }

 private:
  struct Block {
    explicit Block(HGLOBAL h) : handle(h) {}
    ~Block() { GlobalFree(handle); }
    HGLOBAL handle;
  } m_holder;

 public:
  FontProbe probe;
  int32_t code = -1;
};

#endif  // ZR_TESTS_IMPORT_FONTS_FONT_PROBE_H_
