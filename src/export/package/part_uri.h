// PartUri: a part name of the package ("/word/document.xml") or the target
// of an external relationship, with the name split into its directory and
// file name.
#ifndef ZR_EXPORT_PACKAGE_PART_URI_H_
#define ZR_EXPORT_PACKAGE_PART_URI_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/text/wide_string.h"

struct PartUri {
  // Values of m_kind.
  enum Kind : int32_t {
    kUnset = -1,    // a new relationship's source and target
    kPartName = 0,  // a part of the package, beginning with "/"
    kExternal = 1,  // a target outside the package
  };

  PartUri() = default;
  // Empty texts, the kind, then Assign(text).
  PartUri(WideStringView text, int32_t kind);

  // Sets the text. An external target (kind 1) gets "file:///" in front when
  // its first ":" is its second character (a drive letter), "http://" when it
  // holds no "\", no "://" and no "@", and stays as given otherwise. The
  // split works on the given text: "/" and texts shorter than 5 characters
  // make both parts empty; a text whose last "." lies after its last "/"
  // (or that has no ".") is split after that "/"; otherwise (no "/", or the
  // last "." before the last "/") both parts keep their previous values.
  void Assign(WideStringView text);

  // The text without its leading "/" when it has at least 2 characters and
  // begins with "/"; otherwise empty ("/word/document.xml" gives
  // "word/document.xml").
  WideString ZipEntryName() const;
  // The same rule applied to the directory ("/word/" gives "word/", "/"
  // gives the empty text).
  WideString ZipDirectoryName() const;

  WideString m_text;       // the full text, prefix included
  WideString m_fileName;   // after the last "/"; empty when not split
  WideString m_directory;  // up to and including the last "/"; empty when not split
  int32_t m_kind = kUnset;
};

// True for an external target without a scheme that names a file relative
// to the document: no ":" (scheme or drive), no "@" (a mail address) and no
// "www." at its start (a web host written without its scheme). Such a
// target is written as it is, without the prefix Assign would give it.
bool IsRelativeFileName(WideStringView target);

#endif  // ZR_EXPORT_PACKAGE_PART_URI_H_
