// Windows metafiles for the previews of embedded objects: a placeholder (an
// outlined rectangle) and the conversion of the bitmap an OLE object offers.
#ifndef ZR_RUNTIME_METAFILE_H_
#define ZR_RUNTIME_METAFILE_H_

#include <cstdint>

#include "ole.h"
#include "runtime/memory/shared_buffer.h"

// Fills `buffer` with exactly 58 bytes: a memory metafile that sets the
// window origin to (0, 0) and its extent to (width, height), draws the
// rectangle (0, 0, width, height) and ends. Width and height are written as
// 16-bit logical units. Throws std::bad_alloc.
void MakePlaceholderMetafile(SharedBuffer& buffer, int32_t width, int32_t height);

// Asks `data_object` for a device-independent bitmap in a movable block
// (CF_DIB on TYMED_HGLOBAL among the first 20 formats it enumerates), checks
// that the bitmap lies within the block, and records it into a memory
// metafile of the bitmap's size (StretchDIBits, COLORONCOLOR, SRCCOPY),
// whose bytes replace the content of `buffer`. Returns their count; 0 when
// no metafile could be made (the buffer is then emptied if it was already
// resized). Never throws.
uint32_t DibToMetafile(IDataObject* data_object, SharedBuffer& buffer);

#endif  // ZR_RUNTIME_METAFILE_H_
