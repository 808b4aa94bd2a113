// Link targets: the document's base location, taken once from the host's
// locations or the HyperlinkBase property, and the resolution of link
// targets against it: relative references merged, absolute ones re-rooted
// into the host's first location, file: URLs on drives and UNC paths
// turned into local paths.
#include <algorithm>
#include <cstdint>
#include <string>

#include "import/cf_import.h"
#include "runtime/text/wide_string.h"
#include "runtime/text/wide_string_helpers.h"
#include "runtime/uri.h"

namespace {

bool IsLocalFileUrl(const UriComponents& parts) {
  return parts.kind == kUriWithScheme && (parts.flags & kUriFileScheme) != 0 &&
         (parts.fileKind == kUriFileDrive || parts.fileKind == kUriFileUnc);
}

// A file: URL on a drive or UNC path as that path, still with "/": the text
// from the path start ParseUri found (which keeps a UNC path's two leading
// slashes), percent-decoded.
void FileUrlToPath(WideString& text, const UriComponents& parts) {
  text.erase(0, std::min(static_cast<size_t>(std::max(parts.pathStart, 0)), text.size()));
  PercentDecode(text);
}

// `count` units of `text` from `start`, clamped to the text.
WideStringView Component(const WideString& text, int32_t start, int32_t count) {
  const size_t from = std::min(static_cast<size_t>(std::max(start, 0)), text.size());
  return WideStringView(text).substr(from, static_cast<size_t>(std::max(count, 0)));
}

// Whether re-rooting may keep `tail` (last segment, query and fragment) in
// another folder: once decoded it must be no "." or ".." segment and hold
// no separator.
bool IsPlainTail(WideStringView tail, size_t segment_length) {
  WideString decoded(tail);
  PercentDecode(decoded);
  if (decoded.find_first_of(WTEXT("/\\")) != WideString::npos) return false;
  WideString segment(tail.substr(0, segment_length));
  PercentDecode(segment);
  return segment != WTEXT(".") && segment != WTEXT("..");
}

}  // namespace

void CFImport::ComputeBaseLocation() {
  FieldState& s = m_fieldState;
  constexpr int32_t kFolder = kUriOptionLocation | kUriOptionDirectory;
  ParseUri(m_firstLocation, &s.firstLocationParts, kFolder);
  if (s.firstLocationParts.kind == kUriNotRecognised) m_firstLocation.clear();

  ParseUri(m_documentLocation, &s.baseParts, kFolder);
  if (s.baseParts.kind == kUriNotRecognised) {
    m_documentLocation = m_packageState.hyperlinkBase;
    ParseUri(m_documentLocation, &s.baseParts, kFolder);
  }
  if (s.baseParts.kind == kUriNotRecognised) {
    // The third location names a file: its folder is the base.
    m_documentLocation = m_thirdLocation;
    ParseUri(m_documentLocation, &s.baseParts, kUriOptionLocation);
  }
  if (s.baseParts.kind == kUriNotRecognised) {
    m_documentLocation.clear();
    return;
  }

  WideString stored = m_documentLocation;
  int32_t kind = s.baseParts.kind;
  if (IsLocalFileUrl(s.baseParts)) {
    FileUrlToPath(stored, s.baseParts);
    kind = s.baseParts.fileKind;
  }
  if (stored.empty()) return;
  if (kind == kUriDrivePath || kind == kUriUncPath) ReplaceChar(stored, WTEXT('/'), WTEXT('\\'));
  m_builderState.documentRecord.SetLocation(stored);
}

size_t CFImport::ResolveLinkTarget(WideString& text, uint32_t options) {
  const FieldState& s = m_fieldState;
  UriComponents r;
  ParseUri(text, &r, static_cast<int32_t>(options));
  if (r.kind == kUriNotRecognised) {
    text.clear();
    return 0;
  }
  // The kind, file kind, flags and path start of the text as it ends up.
  UriComponents result = r;

  if (r.kind == kUriRelative) {
    const UriComponents& b = s.baseParts;
    if (b.kind == kUriNotRecognised) {
      ReplaceChar(text, WTEXT('/'), WTEXT('\\'));
      return text.size();
    }
    const WideString& base = m_documentLocation;
    WideString target;
    if (b.schemeMark != 0) {
      target.append(Component(base, 0, b.schemeLength));
      target.push_back(WTEXT(':'));
    }
    const WideStringView path = Component(text, r.pathStart, r.pathLength);
    if (r.authorityMark != 0) {
      target.append(WTEXT("//"));
      target.append(Component(text, r.authorityMark + 1, r.authorityLength));
      if (r.pathStart != 0) {
        target.push_back(WTEXT('/'));
        target.append(path);
      }
    } else {
      if (b.authorityMark != 0) {
        target.append(WTEXT("//"));
        target.append(Component(base, b.authorityMark + 1, b.authorityLength));
      }
      if (!text.empty() && text.front() == WTEXT('/')) {
        target.push_back(WTEXT('/'));
        target.append(path);
      } else {
        WideString merged(1, WTEXT('/'));
        merged.append(Component(base, b.pathStart, b.pathLength));
        merged.append(path);
        RemoveDotSegments(merged);
        target.append(merged);
      }
    }
    if (r.queryStart != 0) {
      target.push_back(WTEXT('?'));
      target.append(Component(text, r.queryStart, r.queryLength));
    }
    if (r.fragmentStart != 0) {
      target.push_back(WTEXT('#'));
      target.append(Component(text, r.fragmentStart, r.fragmentLength));
    }
    text = std::move(target);
    result.kind = b.kind;
    result.fileKind = b.fileKind;
    result.flags = r.flags & (kUriMarked | kUriFileScheme);
    result.pathStart = 0;
  } else if ((r.flags & kUriOpaque) == 0 && s.firstLocationParts.kind != kUriNotRecognised) {
    // Re-rooted into the first location: only the last segment (with query
    // and fragment) stays, unless it could leave that folder.
    bool rerooted = true;
    if (r.pathStart != 0 && r.pathLength != 0) {
      const size_t main = std::min(static_cast<size_t>(r.mainLength), text.size());
      const size_t slash = text.rfind(WTEXT('/'), main == 0 ? 0 : main - 1);
      const size_t i = slash == WideString::npos || slash >= main ? 0 : slash + 1;
      const WideStringView tail = WideStringView(text).substr(i);
      if (tail.empty()) {
        text = m_firstLocation;
      } else if (IsPlainTail(tail, main - i)) {
        text = m_firstLocation + WideString(tail);
      } else {
        rerooted = false;
      }
    } else {
      text = m_firstLocation;
    }
    if (rerooted) result = s.firstLocationParts;
  }

  if (IsLocalFileUrl(result)) {
    FileUrlToPath(text, result);
    ReplaceChar(text, WTEXT('/'), WTEXT('\\'));
  } else if (result.kind == kUriDrivePath) {
    if ((options & kLinkOptionDecodeDrivePath) != 0) PercentDecode(text);
    ReplaceChar(text, WTEXT('/'), WTEXT('\\'));
  } else if (result.kind == kUriUncPath) {
    ReplaceChar(text, WTEXT('/'), WTEXT('\\'));
  }
  return text.size();
}
