/*
 * Converts the fixed part of a section record between its fields and 50 packed bytes. Reading
 * builds on writing, so both must use the same offsets for each field.
 */
#include "hostimage/host_trailer_records.h"

void HostSectionFixedPart::ReadPrefix(const uint8_t* p, uint32_t available) {
  uint8_t bytes[kSize];
  // Seeding the buffer with the current fields is what lets a short record keep them. The cut
  // works on bytes, not fields: with 40 available, layoutFlags at 38 takes its low half from the
  // record and its high half from the old value.
  Write(bytes);
  const uint32_t n = available < kSize ? available : kSize;
  for (uint32_t i = 0; i < n; ++i) bytes[i] = p[i];
  recordSize = GetU32(bytes);
  fixedSize = GetU32(bytes + 4);
  contentFlags = GetU16(bytes + 8);
  reserved = GetU32(bytes + 10);
  headerDistance = GetI16(bytes + 14);
  firstHeaderDistance = GetI16(bytes + 16);
  footerDistance = GetI16(bytes + 18);
  firstFooterDistance = GetI16(bytes + 20);
  pageWidth = GetI32(bytes + 22);
  pageHeight = GetI32(bytes + 26);
  marginLeft = GetI16(bytes + 30);
  marginTop = GetI16(bytes + 32);
  marginRight = GetI16(bytes + 34);
  marginBottom = GetI16(bytes + 36);
  layoutFlags = GetU32(bytes + 38);
  headerLink = GetU16(bytes + 42);
  firstHeaderLink = GetU16(bytes + 44);
  footerLink = GetU16(bytes + 46);
  firstFooterLink = GetU16(bytes + 48);
}

// The fields cover all 50 bytes without a gap, so ReadPrefix can pass an uninitialized buffer.
void HostSectionFixedPart::Write(uint8_t* p) const {
  PutU32(p, recordSize);
  PutU32(p + 4, fixedSize);
  PutU16(p + 8, contentFlags);
  PutU32(p + 10, reserved);
  PutI16(p + 14, headerDistance);
  PutI16(p + 16, firstHeaderDistance);
  PutI16(p + 18, footerDistance);
  PutI16(p + 20, firstFooterDistance);
  PutI32(p + 22, pageWidth);
  PutI32(p + 26, pageHeight);
  PutI16(p + 30, marginLeft);
  PutI16(p + 32, marginTop);
  PutI16(p + 34, marginRight);
  PutI16(p + 36, marginBottom);
  PutU32(p + 38, layoutFlags);
  PutU16(p + 42, headerLink);
  PutU16(p + 44, firstHeaderLink);
  PutU16(p + 46, footerLink);
  PutU16(p + 48, firstFooterLink);
}
