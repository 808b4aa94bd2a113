/*
 * Converts UTF-16 text and writes byte strings in loops, because WideCharToMultiByte counts in int
 * and IStream::Write in ULONG while the lengths are size_t.
 */
#include "zip/zip_strings.h"

#include <algorithm>
#include <climits>

namespace {

// Units converted per WideCharToMultiByte call: small enough that the output
// of a chunk (at most three bytes per unit) fits an int.
constexpr size_t kChunkUnits = size_t{1} << 28;

bool IsHighSurrogate(WCHAR unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

}  // namespace

std::string WideToMultiByte(const WCHAR* wide, size_t length, UINT code_page) {
  std::string result;
  if (wide == nullptr) return result;
  size_t done = 0;
  while (done < length) {
    size_t units = std::min(length - done, kChunkUnits);
    // Never split a surrogate pair between two calls.
    if (units < length - done && units > 1 && IsHighSurrogate(wide[done + units - 1])) --units;
    const int count = static_cast<int>(units);
    // The call without an output buffer only measures; with an explicit length no terminator is
    // counted.
    const int needed =
        WideCharToMultiByte(code_page, 0, wide + done, count, nullptr, 0, nullptr, nullptr);
    // A failing chunk also discards what earlier chunks produced.
    if (needed <= 0) return std::string();
    const size_t start = result.size();
    result.resize(start + static_cast<size_t>(needed));
    const int written = WideCharToMultiByte(code_page, 0, wide + done, count, result.data() + start,
                                            needed, nullptr, nullptr);
    if (written != needed) return std::string();
    done += units;
  }
  return result;
}

size_t StreamWriteString(IStream* stream, const std::string& text, bool terminator) {
  if (stream == nullptr) return 0;
  size_t total = 0;
  while (total < text.size()) {
    const ULONG chunk = static_cast<ULONG>(std::min<size_t>(text.size() - total, ULONG_MAX));
    ULONG written = 0;
    const HRESULT result = stream->Write(text.data() + total, chunk, &written);
    // Clamped so that a stream reporting more than it was given cannot push total past the text.
    total += std::min(written, chunk);
    if (FAILED(result) || written != chunk) return total;
  }
  // Reached only once the whole text is written, since a short write returns above.
  if (terminator && !text.empty()) {
    const char zero = 0;
    ULONG written = 0;
    if (SUCCEEDED(stream->Write(&zero, 1, &written)) && written == 1) ++total;
  }
  return total;
}
