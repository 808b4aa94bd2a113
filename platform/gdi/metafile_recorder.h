// The recording behind a memory metafile context: Windows metafile records
// appended one after another on malloc storage, and the header written when
// the recording ends.
#ifndef ZR_PLATFORM_GDI_METAFILE_RECORDER_H_
#define ZR_PLATFORM_GDI_METAFILE_RECORDER_H_

#include <cstddef>
#include <cstdint>
#include <span>

namespace zr::platform {

// Record function numbers.
inline constexpr uint16_t kMetaEndOfFile = 0x0000;
inline constexpr uint16_t kMetaSetStretchBltMode = 0x0107;
inline constexpr uint16_t kMetaSetWindowOrg = 0x020B;
inline constexpr uint16_t kMetaSetWindowExt = 0x020C;
inline constexpr uint16_t kMetaStretchDib = 0x0F43;
inline constexpr uint16_t kMetaRealizePalette = 0x0035;
inline constexpr uint16_t kMetaCreatePalette = 0x00F7;
inline constexpr uint16_t kMetaDeleteObject = 0x01F0;
inline constexpr uint16_t kMetaSelectPalette = 0x0234;
inline constexpr uint16_t kMetaSetMapMode = 0x0103;
inline constexpr uint16_t kMetaEscape = 0x0626;

// The escape function of META_ESCAPE that carries a comment.
inline constexpr uint16_t kEscapeMetafileComment = 0x000F;

// Sizes in bytes of the header and of a record's size and function fields.
inline constexpr size_t kMetaHeaderBytes = 18;
inline constexpr size_t kMetaRecordHeadBytes = 6;

class __attribute__((visibility("hidden"))) MetafileRecorder {
 public:
  MetafileRecorder() = default;
  ~MetafileRecorder();
  MetafileRecorder(const MetafileRecorder&) = delete;
  MetafileRecorder& operator=(const MetafileRecorder&) = delete;

  // Appends one record: `function`, its parameter words, then the bytes of
  // each part of `tail` (padded with a zero byte to a whole word). False,
  // recording nothing, when memory runs out or the metafile would pass 4 GiB.
  bool AddRecord(uint16_t function, std::span<const uint16_t> parameters,
                 std::span<const std::span<const uint8_t>> tail = {});
  // Appends the end record, writes the header and hands the bytes over
  // (malloc storage, the caller frees them). False when memory runs out; the
  // recorder is empty afterwards either way.
  bool Finish(uint8_t** bytes, size_t* size);
  // Takes the next slot of the metafile's object table (counted in the
  // header); false when the table is full.
  bool TakeObjectSlot(uint16_t* slot);

 private:
  // Makes room for `bytes` more (and the header, before the first record),
  // keeping the metafile within `limit` bytes.
  bool Reserve(size_t bytes, size_t limit);
  void PutWord(uint16_t value);
  void PutDword(uint32_t value);

  uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
  uint32_t largest_record_words_ = 0;
  uint16_t objects_ = 0;
};

// A recorder on malloc storage; null when memory runs out.
__attribute__((visibility("hidden"))) MetafileRecorder* NewMetafileRecorder();
// Frees a recorder of NewMetafileRecorder; null is accepted.
__attribute__((visibility("hidden"))) void DestroyMetafileRecorder(MetafileRecorder* recorder);

}  // namespace zr::platform

#endif  // ZR_PLATFORM_GDI_METAFILE_RECORDER_H_
