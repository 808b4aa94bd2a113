/*
 * Builds a Windows metafile in a single growing buffer. AddRecord works out the full size of a
 * record, has Reserve make room for it, and then writes it with helpers that do no checking of
 * their own. The first Reserve also sets aside the header, whose totals are known only when Finish
 * appends the end record and fills it in. Finish then gives the buffer away and resets the
 * recorder. No lock is taken here, so callers must not use one recorder from two threads at once.
 */
#include "gdi/metafile_recorder.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "gdi/metafile_bytes.h"

namespace zr::platform {
namespace {

// The file size is stored in 16-bit words in 32 bits; GetMetaFileBitsEx
// reports bytes in 32 bits.
constexpr size_t kMaxMetafileBytes = UINT32_MAX - 1;
// The end record is a bare head: a 4-byte size and a 2-byte function, with no parameters.
constexpr size_t kEndRecordBytes = 6;

using metafile_bytes::Put16;
using metafile_bytes::Put32;

}  // namespace

MetafileRecorder::~MetafileRecorder() { std::free(data_); }

bool MetafileRecorder::Reserve(size_t bytes, size_t limit) {
  if (size_ == 0) {
    // Room for the header, written by Finish.
    if (bytes > SIZE_MAX - kMetaHeaderBytes) return false;
    bytes += kMetaHeaderBytes;
  }
  // Subtracting from the limit avoids overflow in the sum; the first test keeps that subtraction
  // from wrapping.
  if (size_ > limit || bytes > limit - size_) return false;
  const size_t needed = size_ + bytes;
  if (needed <= capacity_) {
    if (size_ == 0) size_ = kMetaHeaderBytes;
    return true;
  }
  // Capacity doubles from 256, so needing 600 bytes gives 1024. Where doubling would overflow, the
  // exact need is used.
  size_t grown = capacity_ < 256 ? 256 : capacity_;
  while (grown < needed) grown = grown > SIZE_MAX / 2 ? needed : grown * 2;
  // On failure realloc leaves the old block alone, and data_ still owns it, so earlier records
  // survive.
  auto* fresh = static_cast<uint8_t*>(std::realloc(data_, grown));
  if (fresh == nullptr) return false;
  data_ = fresh;
  capacity_ = grown;
  if (size_ == 0) {
    std::memset(data_, 0, kMetaHeaderBytes);
    size_ = kMetaHeaderBytes;
  }
  return true;
}

// Does no bounds check: the space must already have been reserved.
void MetafileRecorder::PutWord(uint16_t value) {
  Put16(data_ + size_, value);
  size_ += 2;
}

void MetafileRecorder::PutDword(uint32_t value) {
  Put32(data_ + size_, value);
  size_ += 4;
}

bool MetafileRecorder::AddRecord(uint16_t function, std::span<const uint16_t> parameters,
                                 std::span<const std::span<const uint8_t>> tail) {
  uint64_t tail_bytes = 0;
  for (const auto& part : tail) tail_bytes += part.size();
  // An odd tail is rounded up to a whole word, so 5 bytes take 6.
  const uint64_t padded_tail = tail_bytes + (tail_bytes & 1);
  const uint64_t record_bytes =
      kMetaRecordHeadBytes + 2 * uint64_t{parameters.size()} + padded_tail;
  // Every record but the last leaves room for the end record.
  const size_t limit =
      function == kMetaEndOfFile ? kMaxMetafileBytes : kMaxMetafileBytes - kEndRecordBytes;
  // Both ways to fail come before the first write, so a refused record leaves no partial bytes.
  if (record_bytes > limit || !Reserve(static_cast<size_t>(record_bytes), limit)) return false;

  const auto record_words = static_cast<uint32_t>(record_bytes / 2);
  PutDword(record_words);
  PutWord(function);
  for (uint16_t word : parameters) PutWord(word);
  for (const auto& part : tail) {
    // An empty part may have a null pointer, which memcpy must not be given.
    if (!part.empty()) std::memcpy(data_ + size_, part.data(), part.size());
    size_ += part.size();
  }
  if ((tail_bytes & 1) != 0) data_[size_++] = 0;
  if (record_words > largest_record_words_) largest_record_words_ = record_words;
  return true;
}

bool MetafileRecorder::Finish(uint8_t** bytes, size_t* size) {
  *bytes = nullptr;
  *size = 0;
  // This also reserves the header when nothing was recorded: 18 + 6 = 24 bytes, stored below as 12
  // words.
  const bool ok = AddRecord(kMetaEndOfFile, {});
  if (ok) {
    Put16(data_ + 0, 1);       // in memory
    Put16(data_ + 2, 9);       // header words
    Put16(data_ + 4, 0x0300);  // version
    Put32(data_ + 6, static_cast<uint32_t>(size_ / 2));
    Put16(data_ + 10, objects_);
    Put32(data_ + 12, largest_record_words_);
    Put16(data_ + 16, 0);  // parameters
    *bytes = data_;
    *size = size_;
  } else {
    std::free(data_);
  }
  // Dropping the pointer keeps the destructor from freeing a buffer that the caller now owns.
  data_ = nullptr;
  size_ = 0;
  capacity_ = 0;
  largest_record_words_ = 0;
  objects_ = 0;
  return ok;
}

bool MetafileRecorder::TakeObjectSlot(uint16_t* slot) {
  // Slots run from 0 to 65534, so the count still fits the header's 16-bit field.
  if (objects_ == UINT16_MAX) return false;
  *slot = objects_++;
  return true;
}

MetafileRecorder* NewMetafileRecorder() {
  void* memory = std::malloc(sizeof(MetafileRecorder));
  return memory == nullptr ? nullptr : new (memory) MetafileRecorder;
}

void DestroyMetafileRecorder(MetafileRecorder* recorder) {
  if (recorder == nullptr) return;
  recorder->~MetafileRecorder();
  std::free(recorder);
}

}  // namespace zr::platform
