// zrhost: the command-line host. It loads the converter (libzrdox.so,
// zrdox.dll) as a host program does, calls its exports and reports the
// converter's result code as its exit status (with the code's name on
// standard error when the call fails).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/host_system.h"
#include "win32.h"
#include "zrdox/zrdox.h"

namespace {

// A wrong command line; distinct from every result code of the converter.
constexpr int kUsageError = 64;

// A result code as the exit status.
constexpr int Code(FilterError code) { return static_cast<int>(code); }

int32_t Get32(const uint8_t* at) {
  return static_cast<int32_t>(static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
                              static_cast<uint32_t>(at[2]) << 16 |
                              static_cast<uint32_t>(at[3]) << 24);
}

int16_t Get16(const uint8_t* at) {
  return static_cast<int16_t>(static_cast<uint16_t>(at[0] | at[1] << 8));
}

// Puts `value` little-endian at `at`.
void Put16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

void Put32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

int Info(const ConverterLibrary& library) {
  auto get_filter_info = reinterpret_cast<GetFilterInfoFunction>(library.Entry("GetFilterInfo"));
  if (get_filter_info == nullptr) {
    std::fprintf(stderr, "zrhost: the converter has no GetFilterInfo\n");
    return Code(FilterError::Internal);
  }
  uint8_t record[filter_info::kSize] = {};
  Put32(record + filter_info::kRecordSize, sizeof record);
  get_filter_info(record);
  const uint8_t* fixed = record + filter_info::kFixedValues;
  std::printf("size: %d\n", Get32(record + filter_info::kRecordSize));
  std::printf("lowest host version: %d\n", Get32(record + filter_info::kLowestHostVersion));
  std::printf("highest host version: %d\n", Get32(record + filter_info::kHighestHostVersion));
  std::printf("interface value: %d\n", Get32(record + filter_info::kInterfaceValue));
  std::printf("fixed values: %d %d %d %d\n", Get16(fixed), Get16(fixed + 2), Get16(fixed + 4),
              Get16(fixed + 6));
  return 0;
}

// The bytes of a whole file; false when it cannot be read.
bool ReadWholeFile(const char* path, std::vector<uint8_t>* bytes) {
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  uint8_t buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    bytes->insert(bytes->end(), buffer, buffer + n);
  const bool ok = std::ferror(file) == 0;
  std::fclose(file);
  return ok;
}

// Writes all bytes to the file handle; false on any failure.
bool WriteAll(HANDLE file, const uint8_t* bytes, size_t size) {
  while (size > 0) {
    const DWORD chunk = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(file, bytes, chunk, &written, nullptr) || written == 0) return false;
    bytes += written;
    size -= written;
  }
  return true;
}

// The UTF-16 text of a movable block, as UTF-8 (surrogate pairs joined).
std::string BlockTextUtf8(HGLOBAL block) {
  std::string out;
  const auto* units = static_cast<const WCHAR*>(GlobalLock(block));
  if (units == nullptr) return out;
  const size_t count = GlobalSize(block) / 2;
  for (size_t i = 0; i < count && units[i] != 0; ++i) {
    uint32_t c = units[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < count && units[i + 1] >= 0xDC00 &&
        units[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  GlobalUnlock(block);
  return out;
}

// UTF-8 text as UTF-16 units (through the system's conversion), with its
// terminating NUL; false for text that is not UTF-8.
bool Utf8ToWide(const char* text, std::vector<WCHAR>* out) {
  const int count = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  if (count <= 0) return false;
  out->assign(static_cast<size_t>(count), 0);
  return MultiByteToWideChar(CP_UTF8, 0, text, -1, out->data(), count) == count;
}

// Puts the address `pointer` at `at` (pointer fields are unaligned).
void PutPointer(uint8_t* at, const void* pointer) { std::memcpy(at, &pointer, sizeof pointer); }

// What the host declares through the parameter block on import: its flags,
// its list of enabled fields and the three location strings (empty vectors
// for none).
struct HostImportOptions {
  uint32_t flags = 0;
  // NUL-separated names ending with an empty one; empty: no list.
  std::vector<WCHAR> fieldList;
  std::vector<WCHAR> firstLocation;
  std::vector<WCHAR> documentLocation;
  std::vector<WCHAR> thirdLocation;

  bool Used() const {
    return flags != 0 || !firstLocation.empty() || !documentLocation.empty() ||
           !thirdLocation.empty();
  }
};

// The field list of "--fields PAGE,DATE,...": each comma-separated name
// followed by a NUL, and a NUL that ends the list.
bool FieldListOf(const char* names, std::vector<WCHAR>* out) {
  std::vector<WCHAR> wide;
  if (!Utf8ToWide(names, &wide)) return false;
  out->clear();
  for (size_t i = 0; i + 1 < wide.size(); ++i) {
    out->push_back(wide[i] == WCHAR(',') ? WCHAR(0) : wide[i]);
  }
  out->push_back(0);
  out->push_back(0);
  return true;
}

// How the package reaches the converter on import.
enum class Via { kBlock, kFile, kMemory };

// The package in the file `in_path` imported into a host image, handed over
// as a movable block, an open file handle or plain memory; `params` is the
// parameter block or null. Returns the result code; on 0 *image holds the
// image's movable block, which the caller frees.
int ImportImage(const ConverterLibrary& library, const char* in_path, Via via, long host_version,
                void* params, HGLOBAL* image) {
  auto zr_import = reinterpret_cast<ZrImportFunction>(library.Entry("ZR_Import"));
  if (zr_import == nullptr) {
    std::fprintf(stderr, "zrhost: the converter has no ZR_Import\n");
    return Code(FilterError::Internal);
  }
  uint8_t slot[import_result_slot::kSize] = {};
  Put16(slot + import_result_slot::kHostVersion, static_cast<uint16_t>(host_version));
  int result;
  if (via == Via::kFile) {
    HANDLE file = OpenInputFile(in_path);
    if (file == INVALID_HANDLE_VALUE) {
      std::fprintf(stderr, "zrhost: cannot read %s\n", in_path);
      return Code(FilterError::ReadFailed);
    }
    result = zr_import(nullptr, file, nullptr, slot, params, 0);
    CloseHandle(file);
  } else {
    std::vector<uint8_t> package;
    if (!ReadWholeFile(in_path, &package)) {
      std::fprintf(stderr, "zrhost: cannot read %s\n", in_path);
      return Code(FilterError::ReadFailed);
    }
    if (via == Via::kMemory) {
      MemoryInput memory(package);
      result = zr_import(nullptr, INVALID_HANDLE_VALUE, memory.data(), slot, params, 0);
    } else {
      HGLOBAL input = GlobalAlloc(GMEM_MOVEABLE, package.size());
      void* input_bytes = input != nullptr ? GlobalLock(input) : nullptr;
      if (input_bytes == nullptr && !package.empty()) {
        if (input != nullptr) GlobalFree(input);
        return Code(FilterError::OutOfMemory);
      }
      if (!package.empty()) std::memcpy(input_bytes, package.data(), package.size());
      if (input != nullptr) GlobalUnlock(input);
      result = zr_import(input, INVALID_HANDLE_VALUE, nullptr, slot, params, 0);
      if (input != nullptr) GlobalFree(input);
    }
  }
  if (result == 0) std::memcpy(image, slot + import_result_slot::kResultHandle, sizeof *image);
  return result;
}

// The host image in the movable block `input` exported into the package
// `out_path` ("-" for standard output): the converter writes to the file
// handle itself, or with `to_block` hands the package back in a movable
// block, which the host writes out. Returns the result code; `input` stays
// the caller's.
int ExportImage(const ConverterLibrary& library, HGLOBAL input, const char* out_path,
                bool to_block) {
  auto zr_export = reinterpret_cast<ZrExportFunction>(library.Entry("ZR_Export"));
  if (zr_export == nullptr) {
    std::fprintf(stderr, "zrhost: the converter has no ZR_Export\n");
    return Code(FilterError::Internal);
  }
  HANDLE file = OpenOutputFile(out_path);
  if (file == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "zrhost: cannot open %s\n", out_path);
    return Code(FilterError::WriteFailed);
  }
  int result;
  int32_t size = 0;
  if (to_block) {
    HGLOBAL package = nullptr;
    result = zr_export(input, INVALID_HANDLE_VALUE, &package, nullptr, &size);
    if (result == 0) {
      const void* bytes = GlobalLock(package);
      if (bytes == nullptr ||
          !WriteAll(file, static_cast<const uint8_t*>(bytes), static_cast<size_t>(size))) {
        result = Code(FilterError::WriteFailed);
      }
      if (bytes != nullptr) GlobalUnlock(package);
      GlobalFree(package);
    }
  } else {
    result = zr_export(input, file, nullptr, nullptr, &size);
  }
  CloseHandle(file);
  return result;
}

// zrhost import [--via block|file|memory] [--host-version N] [--title]
// [--host-fields] [--hyperlink-fields] [--fields NAME,...]
// [--first-location L] [--document-location L] [--third-location L]
// [--no-host-window] IN OUT:
// the package in the file IN imported into a host image, written to OUT
// ("-" for standard output). The package is handed over as a movable block
// (default), as an open file handle or as plain memory; --title asks for
// the document title through the parameter block. The other options fill
// the parameter block as a host would: host field support, HYPERLINK
// instructions as link records, the host's enabled fields (which imply
// host field support) and the location strings. The parameter block names
// the host's window, which measures the content of text frames, unless
// --no-host-window.
int Import(const ConverterLibrary& library, int argc, char** argv) {
  Via via = Via::kBlock;
  long host_version = kHighestHostVersion;
  bool title = false;
  bool host_window = true;
  HostImportOptions host;
  int at = 2;
  while (at < argc && std::strncmp(argv[at], "--", 2) == 0) {
    const bool has_value = at + 1 < argc;
    std::vector<WCHAR>* location = nullptr;
    if (std::strcmp(argv[at], "--first-location") == 0) location = &host.firstLocation;
    if (std::strcmp(argv[at], "--document-location") == 0) location = &host.documentLocation;
    if (std::strcmp(argv[at], "--third-location") == 0) location = &host.thirdLocation;
    if (std::strcmp(argv[at], "--title") == 0) {
      title = true;
      at += 1;
    } else if (std::strcmp(argv[at], "--no-host-window") == 0) {
      host_window = false;
      at += 1;
    } else if (std::strcmp(argv[at], "--host-fields") == 0) {
      host.flags |= FilterFlagFieldList;
      at += 1;
    } else if (std::strcmp(argv[at], "--hyperlink-fields") == 0) {
      host.flags |= FilterFlagHyperlinkFields;
      at += 1;
    } else if (std::strcmp(argv[at], "--fields") == 0 && has_value) {
      if (!FieldListOf(argv[at + 1], &host.fieldList)) return kUsageError;
      host.flags |= FilterFlagFieldList;
      at += 2;
    } else if (location != nullptr && has_value) {
      if (!Utf8ToWide(argv[at + 1], location)) return kUsageError;
      at += 2;
    } else if (std::strcmp(argv[at], "--via") == 0 && at + 1 < argc) {
      const char* v = argv[at + 1];
      if (std::strcmp(v, "block") == 0) {
        via = Via::kBlock;
      } else if (std::strcmp(v, "file") == 0) {
        via = Via::kFile;
      } else if (std::strcmp(v, "memory") == 0) {
        via = Via::kMemory;
      } else {
        return kUsageError;
      }
      at += 2;
    } else if (std::strcmp(argv[at], "--host-version") == 0 && at + 1 < argc) {
      char* end = nullptr;
      host_version = std::strtol(argv[at + 1], &end, 10);
      if (end == argv[at + 1] || *end != '\0' || host_version < 0 || host_version > 65535) {
        return kUsageError;
      }
      at += 2;
    } else {
      return kUsageError;
    }
  }
  if (argc - at != 2) return kUsageError;
  const char* in_path = argv[at];
  const char* out_path = argv[at + 1];

  // The parameter block, used for the title exchange and what the host
  // declares.
  std::vector<uint8_t> params(filter_params::kSize, 0);
  Put16(params.data() + filter_params::kHostVersion, static_cast<uint16_t>(host_version));
  Put32(params.data() + filter_params::kFlags, (title ? FilterFlagTitle : 0u) | host.flags);
  Put32(params.data() + filter_params::kBackground,
        static_cast<uint32_t>(filter_params::kNoBackground));
  const auto put_text = [&params](size_t offset, const std::vector<WCHAR>& text) {
    if (!text.empty()) PutPointer(params.data() + offset, text.data());
  };
  put_text(filter_params::kFieldList, host.fieldList);
  put_text(filter_params::kFirstLocation, host.firstLocation);
  put_text(filter_params::kDocumentLocation, host.documentLocation);
  put_text(filter_params::kThirdLocation, host.thirdLocation);
  HWND window = host_window ? CreateHostWindow() : nullptr;
  if (host_window && window == nullptr) {
    std::fprintf(stderr, "zrhost: cannot make the host window\n");
    return Code(FilterError::OutOfMemory);
  }
  PutPointer(params.data() + filter_params::kHostWindow, window);
  HGLOBAL image = nullptr;
  int result =
      ImportImage(library, in_path, via, host_version,
                  title || host.Used() || window != nullptr ? params.data() : nullptr, &image);
  DestroyHostWindow(window);
  if (result != 0) return result;

  const size_t size = GlobalSize(image);
  const void* bytes = GlobalLock(image);
  HANDLE file = OpenOutputFile(out_path);
  if (file == INVALID_HANDLE_VALUE || bytes == nullptr ||
      !WriteAll(file, static_cast<const uint8_t*>(bytes), size)) {
    result = Code(FilterError::WriteFailed);
  }
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  if (bytes != nullptr) GlobalUnlock(image);
  GlobalFree(image);
  if (result != 0) return result;

  FILE* report = std::strcmp(out_path, "-") == 0 ? stderr : stdout;
  std::fprintf(report, "imported %s: %zu bytes written to %s\n", in_path, size, out_path);
  if (title) {
    HGLOBAL title_block = nullptr;
    std::memcpy(&title_block, params.data() + filter_params::kTitleBlock, sizeof title_block);
    std::fprintf(report, "title: %s\n",
                 title_block == nullptr ? "" : BlockTextUtf8(title_block).c_str());
    if (title_block != nullptr) GlobalFree(title_block);
  }
  return 0;
}

// zrhost export [--to block] IN OUT: the host image in the file IN, exported
// into the package OUT ("-" for standard output). The converter writes to
// the file handle itself, or with "--to block" hands the package back in a
// movable block, which the host writes out.
int Export(const ConverterLibrary& library, int argc, char** argv) {
  bool to_block = false;
  int at = 2;
  if (at + 1 < argc && std::strcmp(argv[at], "--to") == 0) {
    if (std::strcmp(argv[at + 1], "block") == 0) {
      to_block = true;
    } else if (std::strcmp(argv[at + 1], "file") != 0) {
      return kUsageError;
    }
    at += 2;
  }
  if (argc - at != 2) return kUsageError;
  const char* in_path = argv[at];
  const char* out_path = argv[at + 1];
  std::vector<uint8_t> image;
  if (!ReadWholeFile(in_path, &image)) {
    std::fprintf(stderr, "zrhost: cannot read %s\n", in_path);
    return Code(FilterError::ReadFailed);
  }
  HGLOBAL input = GlobalAlloc(GMEM_MOVEABLE, image.size());
  void* input_bytes = input != nullptr ? GlobalLock(input) : nullptr;
  if (input_bytes == nullptr) {
    if (input != nullptr) GlobalFree(input);
    return Code(FilterError::OutOfMemory);
  }
  if (!image.empty()) std::memcpy(input_bytes, image.data(), image.size());
  GlobalUnlock(input);
  const int result = ExportImage(library, input, out_path, to_block);
  GlobalFree(input);
  return result;
}

// zrhost roundtrip IN.docx OUT.docx: the package IN.docx imported into a
// host image (handed over as a movable block), and that image exported into
// the package OUT.docx ("-" for standard output) through the file handle.
// The exit status is the first failing result code.
int RoundTrip(const ConverterLibrary& library, int argc, char** argv) {
  if (argc != 4) return kUsageError;
  HGLOBAL image = nullptr;
  int result = ImportImage(library, argv[2], Via::kBlock, kHighestHostVersion, nullptr, &image);
  if (result != 0) return result;
  result = ExportImage(library, image, argv[3], false);
  GlobalFree(image);
  return result;
}

void Usage() {
  std::fprintf(stderr,
               "usage: zrhost info\n"
               "       zrhost import [--via block|file|memory] [--host-version N] [--title]\n"
               "                     [--host-fields] [--hyperlink-fields] [--fields NAME,...]\n"
               "                     [--first-location L] [--document-location L]\n"
               "                     [--third-location L] [--no-host-window] IN.docx OUT\n"
               "       zrhost export [--to block] IN OUT.docx\n"
               "       zrhost roundtrip IN.docx OUT.docx\n"
               "  info    print the filter information the converter reports\n"
               "  import  import the package IN.docx into a host image written to OUT (\"-\" for\n"
               "          standard output), handing the package over as a movable block, a file\n"
               "          handle or plain memory; --title reports the document title;\n"
               "          --host-fields declares host field support, --hyperlink-fields\n"
               "          HYPERLINK instructions as link records, --fields the fields the\n"
               "          host takes (with host field support), and the locations the\n"
               "          folder for absolute links, the document's own location and a\n"
               "          further location whose folder is the last base for links;\n"
               "          the host's window measures text frames unless --no-host-window\n"
               "  export  export the host image in the file IN into the package OUT.docx\n"
               "          (\"-\" for standard output); the converter writes the file itself,\n"
               "          or with --to block hands the package back in a memory block\n"
               "  roundtrip  import the package IN.docx into a host image and export that image\n"
               "          into the package OUT.docx (\"-\" for standard output)\n");
}

}  // namespace

int main(int argc, char** argv) {
  // A closed output pipe makes the write fail (WriteFailed) instead of
  // ending the process.
  PrepareProcess();
  if (argc < 2) {
    Usage();
    return kUsageError;
  }
  const ConverterLibrary library;
  if (!library.Loaded()) {
    std::fprintf(stderr, "zrhost: cannot load %s: %s\n", library.Path().c_str(),
                 library.Error().c_str());
    return Code(FilterError::Internal);
  }
  int result;
  if (std::strcmp(argv[1], "info") == 0) {
    result = Info(library);
  } else if (std::strcmp(argv[1], "import") == 0) {
    result = Import(library, argc, argv);
    if (result == kUsageError) Usage();
  } else if (std::strcmp(argv[1], "export") == 0) {
    result = Export(library, argc, argv);
    if (result == kUsageError) Usage();
  } else if (std::strcmp(argv[1], "roundtrip") == 0) {
    result = RoundTrip(library, argc, argv);
    if (result == kUsageError) Usage();
  } else {
    Usage();
    result = kUsageError;
  }
  if (result != 0 && result != kUsageError)
    std::fprintf(stderr, "zrhost: %s (%d)\n", FilterErrorName(result), result);
  return result;
}
