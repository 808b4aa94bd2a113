#include "hostimage/host_trailer_records.h"

void HostSectionFixedPart::ReadPrefix(const uint8_t* p, uint32_t available) {
  uint8_t bytes[kSize];
  Write(bytes);
  const uint32_t n = available < kSize ? available : kSize;
  for (uint32_t i = 0; i < n; ++i) bytes[i] = p[i];
  record_size = GetU32(bytes);
  fixed_size = GetU32(bytes + 4);
  content_flags = GetU16(bytes + 8);
  reserved = GetU32(bytes + 10);
  header_distance = GetI16(bytes + 14);
  first_header_distance = GetI16(bytes + 16);
  footer_distance = GetI16(bytes + 18);
  first_footer_distance = GetI16(bytes + 20);
  page_width = GetI32(bytes + 22);
  page_height = GetI32(bytes + 26);
  margin_left = GetI16(bytes + 30);
  margin_top = GetI16(bytes + 32);
  margin_right = GetI16(bytes + 34);
  margin_bottom = GetI16(bytes + 36);
  layout_flags = GetU32(bytes + 38);
  header_link = GetU16(bytes + 42);
  first_header_link = GetU16(bytes + 44);
  footer_link = GetU16(bytes + 46);
  first_footer_link = GetU16(bytes + 48);
}

void HostSectionFixedPart::Write(uint8_t* p) const {
  PutU32(p, record_size);
  PutU32(p + 4, fixed_size);
  PutU16(p + 8, content_flags);
  PutU32(p + 10, reserved);
  PutI16(p + 14, header_distance);
  PutI16(p + 16, first_header_distance);
  PutI16(p + 18, footer_distance);
  PutI16(p + 20, first_footer_distance);
  PutI32(p + 22, page_width);
  PutI32(p + 26, page_height);
  PutI16(p + 30, margin_left);
  PutI16(p + 32, margin_top);
  PutI16(p + 34, margin_right);
  PutI16(p + 36, margin_bottom);
  PutU32(p + 38, layout_flags);
  PutU16(p + 42, header_link);
  PutU16(p + 44, first_header_link);
  PutU16(p + 46, footer_link);
  PutU16(p + 48, first_footer_link);
}
