/*
 * Splits names into directory and file name, puts a scheme before external targets that lack one,
 * and derives ZIP entry names. Assign reads the kind, so the kind has to be set before the call.
 */
#include "export/package/part_uri.h"

#include "runtime/text/wide_string.h"

PartUri::PartUri(WideStringView text, int32_t kind) : m_kind(kind) { Assign(text); }

void PartUri::Assign(WideStringView text) {
  m_text.assign(text);
  if (m_kind == kExternal) {
    if (text.find(WTEXT(':')) == 1)
      m_text.insert(0, WTEXT("file:///"));
    else if (text.find(WTEXT('\\')) == WideStringView::npos &&
             text.find(WTEXT("://")) == WideStringView::npos &&
             text.find(WTEXT('@')) == WideStringView::npos)
      m_text.insert(0, WTEXT("http://"));
  }
  if (text == WTEXT("/") || text.size() < 5) {
    m_fileName.clear();
    m_directory.clear();
    return;
  }
  // A missing "." (npos) lies beyond every position, so a name without one
  // is split too.
  const size_t slash = text.rfind(WTEXT('/'));
  // "/word/document.xml" has its last slash at 5 and its dot at 14, which gives "document.xml" and
  // "/word/".
  const size_t dot = text.rfind(WTEXT('.'));
  if (slash != WideStringView::npos && dot > slash) {
    m_fileName.assign(text.substr(slash + 1));
    m_directory.assign(text.substr(0, slash + 1));
  }
}

namespace {

WideString WithoutLeadingSlash(const WideString& text) {
  // "/" alone, or a text without the leading slash, gives an empty name, which AddEntry's callers
  // see as a failed write.
  if (text.size() >= 2 && text[0] == WTEXT('/')) return text.substr(1);
  return WideString();
}

}  // namespace

WideString PartUri::ZipEntryName() const { return WithoutLeadingSlash(m_text); }

WideString PartUri::ZipDirectoryName() const { return WithoutLeadingSlash(m_directory); }

namespace {

bool StartsWithNoCase(WideStringView text, WideStringView head) {
  if (text.size() < head.size()) return false;
  for (size_t k = 0; k < head.size(); ++k) {
    // Only `text` is folded, and only A to Z, so `head` must be in lower case.
    WCHAR unit = text[k];
    if (unit >= WTEXT('A') && unit <= WTEXT('Z')) unit = static_cast<WCHAR>(unit + 32);
    if (unit != head[k]) return false;
  }
  return true;
}

}  // namespace

bool IsRelativeFileName(WideStringView target) {
  return target.find(WTEXT(':')) == WideStringView::npos &&
         target.find(WTEXT('@')) == WideStringView::npos &&
         !StartsWithNoCase(target, WTEXT("www."));
}
