// ExportImageState: the host image an export reads and what its readers take from
// it: the input and its header, the parameter block, the page settings,
// title and location, the document record and string list, the walk over
// the blocks of a story, the object names and the OLE record test.
#ifndef ZR_EXPORT_IMAGE_IMAGE_STATE_H_
#define ZR_EXPORT_IMAGE_IMAGE_STATE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "hostimage/host_image_header.h"
#include "hostimage/host_image_view.h"
#include "hostimage/string_pool.h"
#include "runtime/screen_resolution.h"
#include "runtime/text/wide_string.h"
#include "runtime/uri.h"
#include "win32.h"

// Page size, margins and background colour of the document.
struct ExportPageSettings {
  int32_t width = 0;
  int32_t height = 0;
  int16_t marginLeft = -1;
  int16_t marginTop = -1;
  int16_t marginRight = -1;
  int16_t marginBottom = -1;
  int32_t background = static_cast<int32_t>(0x80000000u);
};

struct ExportImageState {
  // The caller's movable block holding the image (null for an export over
  // bytes), and the image's bytes while they are read.
  HGLOBAL input = nullptr;
  const uint8_t* data = nullptr;
  size_t size = 0;
  HostImageHeader header;
  uint16_t hostVersion = 0;

  // The parameter block (514 readable bytes, or null) and its flags, the
  // language of its country code, and the screen resolution.
  const uint8_t* params = nullptr;
  uint32_t paramFlags = 0;
  uint16_t lcid = 1024;
  ScreenResolution dpi;
  ExportPageSettings pageRecord;
  WideString title;
  WideString location;
  WideString basePath;
  UriComponents locationParts;

  // The document record and its head sizes, and the string list.
  const uint8_t* documentRecord = nullptr;
  uint32_t documentRecordSize = 0;
  uint16_t documentHeadSize = 0;
  uint16_t titleSize = 0;
  uint16_t locationSize = 0;
  uint16_t stringCount = 0;
  uint32_t stringListSize = 0;
  std::vector<WideString> stringList;

  // The story being walked: the current block, the look-ahead (valid when
  // lookAheadValid), the blocks still to be read, where the walk goes on
  // without a look-ahead and the end of the bytes its blocks may use.
  HostImageView block;
  HostImageView nextBlock;
  bool lookAheadValid = false;
  uint32_t remainingBlocks = 0;
  const uint8_t* storyNext = nullptr;
  const uint8_t* storyLimit = nullptr;

  // Object names: the pool and marker number in use (this export's own, or
  // its parent's for a nested export).
  StringPool* objectNames = nullptr;
  uint32_t* objectNameNumber = nullptr;
  StringPool ownObjectNames;
  uint32_t ownObjectNameNumber = 0;

  // The test of the host's OLE object records for the host's class name,
  // made once per export: whether it is decided, and its answer.
  bool oleRecordDecided = false;
  bool oleRecordRecognised = false;

  const uint8_t* End() const { return data + size; }
};

#endif  // ZR_EXPORT_IMAGE_IMAGE_STATE_H_
