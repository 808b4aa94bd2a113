// Locations as the library meets them: Windows drive paths, UNC paths, URLs
// with a scheme and relative references. ParseUri classifies one, normalises
// its separators in place and records where its components are; the other
// operations decode escapes and remove dot segments in place.
#ifndef ZR_RUNTIME_URI_H_
#define ZR_RUNTIME_URI_H_

#include <cstdint>
#include <string>

#include "win32.h"

#include "runtime/text/wide_string.h"

// Values of UriComponents::kind.
enum UriKind : int32_t {
  kUriNotRecognised = 0,
  kUriDrivePath = 1,   // "C:\dir\file"
  kUriUncPath = 2,     // "\\server\share\file"
  kUriWithScheme = 3,  // "file:///C:/x", "http://host/", "mailto:a@b"
  kUriRelative = 4,    // "../media/image1.png"
};

// Values of UriComponents::fileKind, for "file" URLs.
enum UriFileKind : int32_t {
  kUriFileDrive = 1,  // the path begins with a drive letter
  kUriFileUnc = 2,    // the path begins with two slashes
};

// Bits of UriComponents::flags.
enum UriFlags : int32_t {
  kUriOpaque = 0x1,      // the scheme's ":" is not followed by "/"
  kUriMarked = 0x2,      // option kUriOptionMark was given
  kUriFileScheme = 0x4,  // the scheme is "file" (in any case)
};

// Options of ParseUri.
enum UriOptions : int32_t {
  // Absolute locations only (a relative or opaque reference is kind 0); the
  // query and fragment are cut off and the path is made a directory.
  kUriOptionLocation = 0x1,
  // With kUriOptionLocation: the whole path names a directory, so "/" is
  // appended instead of removing the last segment.
  kUriOptionDirectory = 0x2,
  // Sets kUriMarked and cuts off the query and fragment.
  kUriOptionMark = 0x10,
};

// Where the components of a parsed location are. Positions index UTF-16
// units of the string as ParseUri leaves it; a start of 0 means the
// component is absent.
struct UriComponents {
  int32_t kind = 0;
  int32_t fileKind = 0;
  int32_t flags = 0;
  int32_t totalLength = 0;
  int32_t mainLength = 0;     // up to the "?" or "#"
  int32_t schemeMark = 0;     // 1: a scheme or drive letter at 0, then ":"
  int32_t authorityMark = 0;  // the second unit of the "//" before the authority
  int32_t pathStart = 0;      // after the separator that opens the path
  int32_t queryStart = 0;     // after "?"
  int32_t fragmentStart = 0;  // after "#"
  int32_t schemeLength = 0;
  int32_t authorityLength = 0;
  int32_t pathLength = 0;
  int32_t queryLength = 0;
  int32_t fragmentLength = 0;
};

// Decodes "%" followed by two hexadecimal digits (either case) into the unit
// of that byte value (no UTF-8 decoding); any other "%" stays as written.
void PercentDecode(WideString& text);

// Removes "." and ".." segments: "/./" becomes "/", a trailing "/." loses
// its ".", each "segment/../" after position 0 is removed unless the segment
// is ".." itself, and a trailing "segment/.." is cut after its "/".
// "/a/b/../c" gives "/a/c"; "a/../b", "/../b" and "../../x" stay.
void RemoveDotSegments(WideString& text);

// Classifies `text`, normalises it in place (backslashes become "/", a
// trailing "#" or an empty query's "?" is removed, a drive letter gets its
// separator, "|" after a drive letter in a file URL becomes ":") and fills
// `out`. `options` is a combination of UriOptions. Never fails: a text that
// is not recognised gives kind 0 (and may already have been edited).
void ParseUri(WideString& text, UriComponents* out, int32_t options);

#endif  // ZR_RUNTIME_URI_H_
