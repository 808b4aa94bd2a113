#include "export/package/part_uri.h"

PartUri::PartUri(std::u16string_view text, int32_t kind) : m_kind(kind) { Assign(text); }

void PartUri::Assign(std::u16string_view text) {
  m_text.assign(text);
  if (m_kind == kExternal) {
    if (text.find(u':') == 1)
      m_text.insert(0, u"file:///");
    else if (text.find(u'\\') == std::u16string_view::npos &&
             text.find(u"://") == std::u16string_view::npos &&
             text.find(u'@') == std::u16string_view::npos)
      m_text.insert(0, u"http://");
  }
  if (text == u"/" || text.size() < 5) {
    m_fileName.clear();
    m_directory.clear();
    return;
  }
  // A missing "." (npos) lies beyond every position, so a name without one
  // is split too.
  const size_t slash = text.rfind(u'/');
  const size_t dot = text.rfind(u'.');
  if (slash != std::u16string_view::npos && dot > slash) {
    m_fileName.assign(text.substr(slash + 1));
    m_directory.assign(text.substr(0, slash + 1));
  }
}

namespace {

std::u16string WithoutLeadingSlash(const std::u16string& text) {
  if (text.size() >= 2 && text[0] == u'/') return text.substr(1);
  return std::u16string();
}

}  // namespace

std::u16string PartUri::ZipEntryName() const { return WithoutLeadingSlash(m_text); }

std::u16string PartUri::ZipDirectoryName() const { return WithoutLeadingSlash(m_directory); }
