/*
 * Splits a URI, drive path or UNC path into component positions and normalises the text in place
 * on the way. ParseUri cuts off the fragment, tries the forms in the order drive path, UNC path,
 * scheme, relative, and applies the options last. The helpers share the text and one
 * UriComponents, so an insertion or removal must adjust the lengths and later starts at once. A
 * start or mark of 0 means that none was recorded, since recorded ones are at least 1.
 * PercentDecode and RemoveDotSegments work on a text by themselves; ParseUri does not call them.
 */
#include "runtime/uri.h"

#include <climits>

#include "runtime/text/wide_string.h"

namespace {

bool IsAsciiLetter(WCHAR unit) {
  return (unit >= WTEXT('a') && unit <= WTEXT('z')) || (unit >= WTEXT('A') && unit <= WTEXT('Z'));
}

bool IsDigit(WCHAR unit) { return unit >= WTEXT('0') && unit <= WTEXT('9'); }

// The value of a hexadecimal digit, -1 for any other unit.
int HexValue(WCHAR unit) {
  if (unit >= WTEXT('0') && unit <= WTEXT('9')) return unit - WTEXT('0');
  if (unit >= WTEXT('a') && unit <= WTEXT('f')) return unit - WTEXT('a') + 10;
  if (unit >= WTEXT('A') && unit <= WTEXT('F')) return unit - WTEXT('A') + 10;
  return -1;
}

WCHAR LowerAscii(WCHAR unit) {
  return unit >= WTEXT('A') && unit <= WTEXT('Z')
             ? static_cast<WCHAR>(unit + (WTEXT('a') - WTEXT('A')))
             : unit;
}

bool HasAt(const WideString& text, size_t position, WideStringView what) {
  // The position must not exceed the text size, or compare throws; a remainder shorter than `what`
  // simply compares unequal.
  return text.compare(position, what.size(), what) == 0;
}

// Turns every "\" among the first `count` units into "/".
void ForwardSlashes(WideString& text, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    if (text[static_cast<size_t>(i)] == WTEXT('\\')) text[static_cast<size_t>(i)] = WTEXT('/');
  }
}

// Inserts `unit` at `position`, which lies before any query or fragment:
// both lengths grow, and so does a query or fragment start that is set.
void InsertUnit(WideString& text, UriComponents& c, int32_t position, WCHAR unit) {
  // The path fields are not adjusted here; callers set or correct them after the insertion.
  text.insert(static_cast<size_t>(position), 1, unit);
  ++c.totalLength;
  ++c.mainLength;
  if (c.queryStart != 0) ++c.queryStart;
  if (c.fragmentStart != 0) ++c.fragmentStart;
}

// A drive path ("C:", "C:x", "C:\x"): the drive letter is the scheme and the
// path starts after its separator, which is inserted when missing.
void ParseDrivePath(WideString& text, UriComponents& c) {
  c.kind = kUriDrivePath;
  c.schemeMark = 1;
  c.schemeLength = 1;
  if (text.size() == 2 || (text[2] != WTEXT('\\') && text[2] != WTEXT('/')))
    InsertUnit(text, c, 2, WTEXT('\\'));
  // By now "C:x" has become "C:\x", so the path starts at 3 and has length 1. A "?" stays part of
  // it, as ParseComponents does not run for drive paths.
  c.pathStart = 3;
  c.pathLength = c.mainLength - 3;
  ForwardSlashes(text, c.mainLength);
}

// A UNC path ("\\server\share"): the server is the authority. False for a
// third unit that makes it something else ("\\\x", "\\?\C:\x").
bool ParseUncPath(WideString& text, UriComponents& c) {
  if (c.mainLength < 3 || text[2] == WTEXT('\\') || text[2] == WTEXT('?')) return false;
  c.kind = kUriUncPath;
  c.authorityMark = 1;
  // Must run before ForwardSlashes, which removes the backslashes it looks for. The hit may lie in
  // the fragment, hence the bound below. In "\\srv\x" it is 5, giving path start 6 and authority
  // length 3.
  const size_t separator = text.find(WTEXT('\\'), 2);
  if (separator != WideString::npos && separator < static_cast<size_t>(c.mainLength)) {
    const auto position = static_cast<int32_t>(separator);
    c.pathStart = position + 1;
    c.pathLength = c.mainLength - c.pathStart;
    c.authorityLength = position - 2;
  } else {
    c.authorityLength = c.mainLength - 2;
  }
  ForwardSlashes(text, c.mainLength);
  return true;
}

// The length of a scheme at the start of the text (a letter, then letters,
// digits, "+", "-" and ".", up to a ":" within the main length); 0 when
// there is none.
int32_t SchemeLength(const WideString& text, const UriComponents& c) {
  // ParseUri returns early on empty text, so unit 0 exists. A single letter before ":" was already
  // taken as a drive, so a scheme found here has at least two units.
  if (!IsAsciiLetter(text[0])) return 0;
  for (int32_t i = 1; i < c.mainLength; ++i) {
    const WCHAR unit = text[static_cast<size_t>(i)];
    if (unit == WTEXT(':')) return i;
    if (!IsAsciiLetter(unit) && !IsDigit(unit) && unit != WTEXT('+') && unit != WTEXT('-') &&
        unit != WTEXT('.')) {
      return 0;
    }
  }
  return 0;
}

// Authority, path and query of a reference with a scheme or a relative one.
void ParseComponents(WideString& text, UriComponents& c) {
  int32_t h = c.schemeLength + c.schemeMark;
  if (h + 1 < c.mainLength && text[static_cast<size_t>(h)] == WTEXT('/') &&
      text[static_cast<size_t>(h) + 1] == WTEXT('/')) {
    c.authorityMark = h + 1;
    h += 2;
  }
  for (int32_t p = h; p < c.mainLength; ++p) {
    const WCHAR unit = text[static_cast<size_t>(p)];
    if (unit == WTEXT('/')) {
      // Without an authority, only a slash right at h starts a path: "/a/b" gives 1, while "a/b"
      // keeps 0 and later counts its whole main part as path.
      if (c.pathStart == 0 && (p == h || c.authorityMark != 0)) c.pathStart = p + 1;
    } else if (unit == WTEXT('?')) {
      // "a?#f" becomes "a#f", and its fragment start moves from 3 to 2.
      if (p + 1 == c.mainLength) {
        // An empty query: the "?" goes.
        text.erase(static_cast<size_t>(p), 1);
        --c.totalLength;
        if (c.fragmentStart != 0) --c.fragmentStart;
      } else {
        c.queryStart = p + 1;
        // Needs the old main length, so it must come before mainLength is cut to p.
        c.queryLength = c.mainLength - c.queryStart;
      }
      c.mainLength = p;
      break;
    }
  }
  if (c.pathStart != 0) {
    c.pathLength = c.mainLength - c.pathStart;
    if (c.authorityMark != 0) c.authorityLength = c.pathStart - c.authorityMark - 2;
  } else if (c.authorityMark != 0) {
    c.authorityLength = c.mainLength - c.authorityMark - 1;
  } else if (c.kind == kUriRelative) {
    c.pathLength = c.mainLength;
  }
}

// A "file" URL: notes a UNC or drive path ("C|" becomes "C:", followed by a
// separator) and turns backslashes into slashes.
void ParseFileUrl(WideString& text, UriComponents& c) {
  const int32_t start = c.pathStart;
  if (start != 0 && start + 1 < c.mainLength) {
    const WCHAR first = text[static_cast<size_t>(start)];
    const WCHAR second = text[static_cast<size_t>(start) + 1];
    if ((first == WTEXT('/') && second == WTEXT('/')) ||
        (first == WTEXT('\\') && second == WTEXT('\\'))) {
      c.fileKind = kUriFileUnc;
    } else if (IsAsciiLetter(first) && (second == WTEXT(':') || second == WTEXT('|'))) {
      text[static_cast<size_t>(start) + 1] = WTEXT(':');
      c.fileKind = kUriFileDrive;
      const auto after = static_cast<size_t>(start) + 2;
      if (after >= text.size() || (text[after] != WTEXT('\\') && text[after] != WTEXT('/'))) {
        InsertUnit(text, c, start + 2, WTEXT('\\'));
        ++c.pathLength;
      }
    }
  }
  ForwardSlashes(text, c.mainLength);
}

// Cuts off the query and fragment and, for a location, makes the path a
// directory.
void ApplyOptions(WideString& text, UriComponents& c, int32_t options) {
  constexpr int32_t kCutting = kUriOptionLocation | kUriOptionDirectory | kUriOptionMark;
  if ((options & kCutting) != 0 && (c.queryStart != 0 || c.fragmentStart != 0)) {
    c.queryStart = 0;
    c.queryLength = 0;
    c.fragmentStart = 0;
    c.fragmentLength = 0;
    // The main length already excludes the query, so the resize drops query, fragment and their
    // separators together.
    c.totalLength = c.mainLength;
    text.resize(static_cast<size_t>(c.mainLength));
  }
  // The directory option without the location option only cuts; it adds no slash.
  if ((options & kUriOptionLocation) == 0) return;
  if (c.pathStart != 0 && c.pathLength != 0) {
    const auto start = static_cast<size_t>(c.pathStart);
    const size_t end = start + static_cast<size_t>(c.pathLength);
    if (text[end - 1] != WTEXT('/')) {
      if ((options & kUriOptionDirectory) != 0) {
        text.insert(end, 1, WTEXT('/'));
        ++c.mainLength;
        ++c.totalLength;
        ++c.pathLength;
      } else {
        const size_t slash = text.rfind(WTEXT('/'), end - 1);
        const size_t keep = slash == WideString::npos || slash < start ? 0 : slash + 1 - start;
        const auto removed = static_cast<int32_t>(static_cast<size_t>(c.pathLength) - keep);
        text.erase(start + keep, static_cast<size_t>(removed));
        c.mainLength -= removed;
        c.totalLength -= removed;
        c.pathLength -= removed;
      }
    }
  }
  if ((c.pathStart == 0 || c.pathLength == 0) && c.authorityMark != 0 && c.pathStart == 0) {
    c.pathStart = c.authorityMark;
  }
}

}  // namespace

void PercentDecode(WideString& text) {
  const size_t length = text.size();
  size_t read = 0;
  size_t written = 0;
  while (read < length) {
    const WCHAR unit = text[read];
    // A "%" with two more units, the first a hexadecimal digit.
    if (unit == WTEXT('%') && read + 2 < length && HexValue(text[read + 1]) >= 0) {
      const int low = HexValue(text[read + 2]);
      if (low >= 0) {
        // Each escape yields one unit from 0 to 255, so "%41" gives "A" and a multi-byte UTF-8
        // sequence stays several units. Output is not scanned again: "%2541" gives "%41". Writing
        // never overtakes reading, so no second buffer is needed.
        text[written++] = static_cast<WCHAR>(HexValue(text[read + 1]) * 16 + low);
        read += 3;
        continue;
      }
    }
    text[written++] = unit;
    ++read;
  }
  text.resize(written);
}

void RemoveDotSegments(WideString& text) {
  constexpr WideStringView kDot = WTEXT("/./");
  constexpr WideStringView kDotDot = WTEXT("/../");
  // The search resumes at the slash that was kept, so "/././" collapses fully.
  for (size_t at = text.find(kDot); at != WideString::npos; at = text.find(kDot, at)) {
    text.erase(at + 1, 2);  // "/./" becomes "/"
  }
  if (text.size() >= 2 && HasAt(text, text.size() - 2, WTEXT("/."))) text.pop_back();

  // A "/../" at position 0 has no segment before it to remove, and starting at 1 keeps at - 1
  // valid.
  size_t from = 1;
  for (;;) {
    const size_t at = text.find(kDotDot, from);
    if (at == WideString::npos) break;
    const size_t slash = text.rfind(WTEXT('/'), at - 1);
    // With no earlier slash, as in "a/../b", the text is left as it is.
    if (slash == WideString::npos) break;
    // The segment before is itself "..", which cannot be cancelled, so the search moves past this
    // match.
    if (HasAt(text, slash + 1, WTEXT("../"))) {
      from = at + 1;
      continue;
    }
    // The segment before "/../" goes with the "../".
    text.erase(slash + 1, at + kDotDot.size() - (slash + 1));
    // A removal can bring a new pair together: "/a/b/../../c" becomes "/a/../c" and then "/c".
    from = 1;
  }

  const size_t length = text.size();
  // A closing "/.." has no slash after it, so the loop misses it: "/a/b/.." becomes "/a/". The
  // minimum of 4 keeps length - 4 from wrapping.
  if (length >= 4 && HasAt(text, length - 3, WTEXT("/.."))) {
    const size_t slash = text.rfind(WTEXT('/'), length - 4);
    if (slash != WideString::npos && !HasAt(text, slash + 1, WTEXT("../"))) text.resize(slash + 1);
  }
}

void ParseUri(WideString& text, UriComponents* out, int32_t options) {
  UriComponents& c = *out;
  // Clears results of an earlier parse, so the early returns below leave no stale fields.
  c = UriComponents{};
  // Positions are 32-bit.
  if (text.size() > static_cast<size_t>(INT32_MAX)) return;
  c.totalLength = static_cast<int32_t>(text.size());
  c.mainLength = c.totalLength;
  if (text.empty()) return;
  if ((options & kUriOptionMark) != 0) c.flags |= kUriMarked;

  const size_t hash = text.find(WTEXT('#'));
  if (hash != WideString::npos) {
    // A "#" with nothing after it is dropped; a text of just "#" becomes empty.
    if (hash + 1 == text.size()) {
      text.pop_back();
      --c.totalLength;
      --c.mainLength;
      if (text.empty()) return;
    } else {
      c.mainLength = static_cast<int32_t>(hash);
      c.fragmentStart = c.mainLength + 1;
      c.fragmentLength = c.totalLength - c.fragmentStart;
    }
  }

  // Must be tested before the scheme, because "C:" would otherwise be read as a scheme named "C".
  if (c.mainLength >= 2 && text[1] == WTEXT(':') && IsAsciiLetter(text[0])) {
    ParseDrivePath(text, c);
  } else if (c.mainLength >= 2 && text[0] == WTEXT('\\') && text[1] == WTEXT('\\')) {
    if (!ParseUncPath(text, c)) return;
  } else {
    const int32_t scheme = SchemeLength(text, c);
    if (scheme > 0) {
      c.schemeMark = 1;
      c.schemeLength = scheme;
      if (scheme == 4 && LowerAscii(text[0]) == WTEXT('f') && LowerAscii(text[1]) == WTEXT('i') &&
          LowerAscii(text[2]) == WTEXT('l') && LowerAscii(text[3]) == WTEXT('e')) {
        c.flags |= kUriFileScheme;
      }
      const auto after = static_cast<size_t>(scheme) + 1;
      if (static_cast<int32_t>(after) < c.mainLength && text[after] == WTEXT('/')) {
        c.kind = kUriWithScheme;
      } else if ((options & kUriOptionLocation) != 0) {
        // A location needs a slash after the scheme, so "mailto:x" stops here with the scheme
        // fields filled but kind not set.
        return;
      } else {
        c.flags |= kUriOpaque;
        c.kind = kUriWithScheme;
      }
    } else {
      if ((options & kUriOptionLocation) != 0) return;
      c.kind = kUriRelative;
      ForwardSlashes(text, c.mainLength);
    }
    ParseComponents(text, c);
    // Needs the pathStart that ParseComponents has just found.
    if (c.kind == kUriWithScheme && (c.flags & kUriFileScheme) != 0) ParseFileUrl(text, c);
  }
  ApplyOptions(text, c, options);
}
