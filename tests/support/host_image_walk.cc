/*
 * Carries documents through the library's import and export entry points in movable global memory,
 * and walks the resulting image with bounds checks that end in a problem text. Blocks starts at
 * the offset in the image head and follows each parsed block to the next, then remembers where the
 * last one ended. Styles continues from that position into the document record, so it has to run
 * after a successful Blocks.
 */
#include "support/host_image_walk.h"

#include <algorithm>
#include <cstring>

#include "runtime/filter_error.h"
#include "runtime/memory/little_endian.h"
#include "win32.h"
#include "zrdox/zrdox.h"

ImportedImage ImportToImage(const std::vector<uint8_t>& package) {
  ImportedImage result;
  HGLOBAL input = GlobalAlloc(GMEM_MOVEABLE, package.size());
  if (input == nullptr) return result;
  std::copy(package.begin(), package.end(), static_cast<uint8_t*>(GlobalLock(input)));
  GlobalUnlock(input);
  // The version goes in as the little-endian bytes of 0x05E6. On success the same slot holds the
  // image handle, so it is sized for a 64-bit HGLOBAL.
  uint8_t slot[8] = {0xE6, 0x05};  // host version 1510
  result.code = ZR_Import(input, INVALID_HANDLE_VALUE, nullptr, slot, nullptr, 0);
  GlobalFree(input);
  if (result.code != 0) return result;
  HGLOBAL image = nullptr;
  std::memcpy(&image, slot, sizeof image);
  const auto* data = static_cast<const uint8_t*>(GlobalLock(image));
  // GlobalSize can exceed the size that was requested, so the copy may carry a few bytes behind
  // the image's real end.
  result.bytes.assign(data, data + GlobalSize(image));
  GlobalUnlock(image);
  GlobalFree(image);
  return result;
}

std::vector<uint8_t> ExportToPackage(const std::vector<uint8_t>& image, int16_t* code) {
  std::vector<uint8_t> package;
  *code = -1;
  HGLOBAL input = GlobalAlloc(GMEM_MOVEABLE, image.size());
  if (input == nullptr) return package;
  std::copy(image.begin(), image.end(), static_cast<uint8_t*>(GlobalLock(input)));
  GlobalUnlock(input);
  HGLOBAL output = nullptr;
  int32_t size = 0;
  *code = ZR_Export(input, INVALID_HANDLE_VALUE, &output, nullptr, &size);
  GlobalFree(input);
  if (output == nullptr) return package;
  const auto* data = static_cast<const uint8_t*>(GlobalLock(output));
  package.assign(data, data + std::min<size_t>(GlobalSize(output), static_cast<size_t>(size)));
  GlobalUnlock(output);
  GlobalFree(output);
  return package;
}

std::string HostImageWalk::Blocks(const std::function<void(const HostImageView&)>& visit,
                                  uint32_t flags) {
  const uint8_t* data = m_image.data();
  const uint8_t* limit = data + m_image.size();
  if (m_image.size() < 8) return "shorter than its head";
  const uint32_t first = GetU32(data + 4);
  // An offset equal to the size passes here, which lets an image without blocks end right at its
  // head.
  if (first > m_image.size()) return "first block outside the image";
  const uint8_t* p = data + first;
  try {
    for (uint16_t b = 0; b < GetU16(data + 2); ++b) {
      HostImageView view;
      view.Init();
      view.Parse(HostBlockBytes(p, limit), flags);
      visit(view);
      p = view.nextBlock;
      view.Reset();
    }
  } catch (const CFError& error) {
    return "block does not parse: " + std::to_string(error.Code());
  }
  // Reached only when every block has parsed; after an early return the position keeps its former
  // value.
  m_afterBlocks = p;
  return {};
}

std::string HostImageWalk::Styles(std::vector<SheetStyle>& styles) const {
  // The document record: u32 0 behind the blocks, then its size N and N
  // bytes: the head, the title, the location, the style records and the
  // string list.
  const uint8_t* limit = m_image.data() + m_image.size();
  const uint8_t* p = m_afterBlocks;
  if (p == nullptr || limit - p < 8) return "no document record";
  const uint32_t size = GetU32(p + 4);
  const uint8_t* record = p + 8;
  if (size == 0) return {};
  if (size < HostDocumentHead::kSize || static_cast<size_t>(limit - record) < size)
    return "document record outside the image";
  const HostDocumentHead head = HostDocumentHead::Read(record);
  // Summed in 64 bits, so a huge string list size cannot wrap round and pass the next check.
  const uint64_t fixed = uint64_t{HostDocumentHead::kSize} + head.titleSize + head.locationSize;
  if (fixed + head.stringListSize > size) return "document record parts exceed it";
  const uint8_t* style = record + fixed;
  // The string list ends the record, so the end of the styles is found by counting back from
  // there.
  const uint8_t* styles_end = record + size - head.stringListSize;
  for (uint16_t i = 0; i < head.styleCount; ++i) {
    if (styles_end - style < static_cast<ptrdiff_t>(HostStyleFormat::kFixedSize))
      return "style record outside the sheet";
    SheetStyle sheet;
    sheet.format = HostStyleFormat::Read(style);
    const uint32_t name_size = sheet.format.nameSize;
    // The name size counts the terminator: "Body" takes 10 bytes, and the record size must be the
    // fixed size plus 10. The record's extent is tested before its last unit is read.
    if (sheet.format.recordSize != HostStyleFormat::kFixedSize + name_size || name_size < 2 ||
        name_size % 2 != 0 ||
        styles_end - style < static_cast<ptrdiff_t>(sheet.format.recordSize) ||
        GetU16(style + sheet.format.recordSize - 2) != 0) {
      return "style record misdescribes its name";
    }
    // Stops ahead of the last unit, so the terminator stays out of the name.
    for (uint32_t at = HostStyleFormat::kNameOffset; at + 2 < sheet.format.recordSize; at += 2)
      sheet.name.push_back(GetWchar(style + at));
    styles.push_back(sheet);
    style += sheet.format.recordSize;
  }
  if (style != styles_end) return "style records do not fill the sheet";
  return {};
}
