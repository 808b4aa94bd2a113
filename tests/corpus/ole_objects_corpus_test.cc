// The embedded objects of the corpus rebuilt for the host: with a WMF, PNG
// or EMF preview of their document, each storage opens in Python's olefile
// with its original streams and the presentation stream (an EMF preview is
// converted against the screen: without one it leaves the storage as it
// was). And
// every document imported: its embedded objects reach the image as OLE
// records whose storages open, reported per document.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "hostimage/host_block_records.h"
#include "hostimage/host_image_view.h"
#include "hostimage/host_object_data.h"
#include "hostimage/host_object_types.h"
#include "import/graphics/ole_objects.h"
#include "runtime/names/name_tables.h"
#include "support/host_image_reading.h"
#include "support/ole_storage_support.h"
#include "support/run_command.h"
#include "support/test_paths.h"
#include "support/zip_fixture.h"
#include "testing_user_gdi.h"
#include "zrdox/zrdox.h"

namespace {

namespace fs = std::filesystem;

// Embeddings rebuilt per document, enough to meet each kind of object.
constexpr int kObjectsPerDocument = 3;

// Prefers the system interpreter at its fixed path and otherwise leaves the lookup to the shell's
// PATH.
std::string Python() { return fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; }

// Gives one line per stream: path, size and CRC-32, separated by tabs, in the tree's own iteration
// order. The result is compared as a whole string with what ole_list.py prints, so separators,
// number format and order have to change on both sides together.
std::string Listing(const StorageTree& tree) {
  std::ostringstream out;
  for (const auto& [path, data] : tree)
    out << path << '\t' << data.size() << '\t' << Crc32Of(data) << '\n';
  return out.str();
}

// Widens unit by unit without decoding UTF-8, so the result is the same name only when the part
// name is plain ASCII.
WideString WideName(const std::string& name) { return WideString(name.begin(), name.end()); }

// The length test comes first because the subtraction after it would wrap for a text shorter than
// the suffix. The match is case-sensitive.
bool EndsWith(const std::string& text, const char* suffix) {
  const std::string tail(suffix);
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(OleObjectsCorpus, RebuiltStoragesOpenInOlefileWithThePresentation) {
  if (!CorpusPresent()) GTEST_SKIP() << CorpusAbsentMessage();
  // Tries the import in a separate interpreter; a non-zero status, from a missing module or a
  // missing Python alike, skips the test.
  if (RunCommand(Python() + " -c 'import olefile'").status != 0) {
    GTEST_SKIP() << "python3-olefile is not installed";
  }
  TempDir dir;
  int rebuilt = 0;
  int unchanged = 0;
  int rebuilt_from_png = 0;
  int rebuilt_from_emf = 0;
  // A screen, as the system always has, so that EMF previews convert.
  ZrTestSetScreenResolution(96, 96);
  for (const fs::path& path : CorpusDocxPaths(BrokenDocuments::LeftOut)) {
    const Bytes bytes = ReadFileBytes(path);
    ZipPackage package;
    if (!package.Open(bytes)) continue;
    std::vector<std::string> embeddings;
    // The index is shared with `types` and with `kind` in the loop below, so all three must keep
    // the same order. Each slot keeps the first part found with its extension.
    std::string previews[3];  // WMF, PNG, EMF
    for (const auto& [name, part] : package.parts()) {
      // A reverse search limited to position 0 can match only at the start, which makes this a
      // prefix test.
      if (name.rfind("word/embeddings/", 0) == 0 && EndsWith(name, ".bin"))
        embeddings.push_back(name);
      if (name.rfind("word/media/", 0) != 0) continue;
      if (EndsWith(name, ".wmf") && previews[0].empty()) previews[0] = name;
      if (EndsWith(name, ".png") && previews[1].empty()) previews[1] = name;
      if (EndsWith(name, ".emf") && previews[2].empty()) previews[2] = name;
    }
    const ContentTypeId types[3] = {kContentTypeImageXWmf, kContentTypeImagePng,
                                    kContentTypeImageXEmf};
    for (size_t e = 0; e < embeddings.size() && e < kObjectsPerDocument; ++e) {
      Part part;
      ASSERT_TRUE(package.GetPartUtf8(embeddings[e], &part));
      SAFEARRAY* array = nullptr;
      ASSERT_EQ(part.Extract(&array), ZipResult::Ok);
      const Bytes original = TakeArrayBytes(array);
      StorageTree original_tree;
      // A .bin embedding may hold something other than a compound file; such a part is passed over
      // and still uses up one of the document's tries.
      if (FAILED(ReadStorage(original, &original_tree, nullptr))) continue;  // not a storage
      for (int kind = 0; kind < 3; ++kind) {
        if (previews[kind].empty()) continue;
        SCOPED_TRACE(path.string() + " " + embeddings[e] + " " + previews[kind]);
        PictureRecord picture;
        // The package lists its parts without a leading slash, while the picture and the object
        // are named here with one.
        picture.partName = WideName("/" + previews[kind]);
        picture.contentType = types[kind];
        picture.size = 1;
        picture.width = 2880;
        picture.height = 1440;
        const uint32_t measured =
            BuildOleObjectData(package, WideName("/" + embeddings[e]), picture);
        ASSERT_NE(measured, 0u);
        // The measured size is the storage plus 58 bytes of wrapping, and picture.size now holds
        // the storage's length: a storage of 1536 bytes measures 1594.
        ASSERT_EQ(measured, picture.size + 58);
        const Bytes storage(picture.data.data, picture.data.data + picture.size);
        StorageTree tree;
        ASSERT_EQ(ReadStorage(storage, &tree, nullptr), S_OK);
        // Byte equality means no presentation was added, so the checks below would not apply. The
        // case is counted on its own.
        if (storage == original) {
          ++unchanged;
          continue;
        }
        ASSERT_EQ(tree.count("\x02OlePres000"), 1u);
        // With the added stream taken out of a copy, the rest must equal the original tree, so a
        // lost, altered or additional stream fails here.
        StorageTree without = tree;
        without.erase("\x02OlePres000");
        EXPECT_EQ(without, original_tree);
        WriteFileBytes(dir.path() / "rebuilt.bin", storage);
        const CommandResult listed =
            RunCommand(Python() + " " + SourceDir() + "/tests/platform/ole_list.py '" +
                       (dir.path() / "rebuilt.bin").string() + "'");
        ASSERT_EQ(listed.status, 0) << listed.output;
        // Two independent readers, ReadStorage and olefile, have to agree on each stream's path,
        // size and checksum.
        EXPECT_EQ(listed.output, Listing(tree));
        ++rebuilt;
        if (kind == 1) ++rebuilt_from_png;
        if (kind == 2) ++rebuilt_from_emf;
      }
    }
  }
  ZrTestSetScreenResolution(0, 0);
  RecordProperty("rebuilt", rebuilt);
  RecordProperty("unchanged", unchanged);
  // These floors keep the test from passing when every object was skipped or came back unchanged.
  EXPECT_GT(rebuilt, 0);
  EXPECT_GT(rebuilt_from_png, 0);
  EXPECT_GT(rebuilt_from_emf, 0);
}

// The inline objects of one block: OLE records (each storage checked) and
// pictures.
struct ObjectCounts {
  int ole = 0;
  int pictures = 0;
};

// Walks the block's inline object section, in which each head is followed directly by dataSize
// bytes of data. The counts return through a reference because ASSERT macros need a function that
// returns void.
void CountBlockObjects(const uint8_t* block, const uint8_t* limit, const std::string& name,
                       ObjectCounts& counts) {
  HostImageView view;
  view.Init();
  view.Parse(HostBlockBytes(block, limit), 0);
  const uint8_t* p = view.inlineObjects;
  // A block without the section leaves both pointers null: the loop does not run and the closing
  // comparison still holds.
  const uint8_t* end = p == nullptr ? nullptr : p + view.inlineObjectsSize;
  while (p != nullptr && p + HostInlineObjectHead::kSize <= end) {
    const HostInlineObjectHead head = HostInlineObjectHead::Read(p);
    p += HostInlineObjectHead::kSize;
    // Compares with the bytes left instead of advancing the pointer first, so an oversized
    // dataSize cannot carry it past the section.
    if (head.dataSize > static_cast<size_t>(end - p)) {
      ADD_FAILURE() << name << ": an object runs past its section";
      break;
    }
    const Bytes data(p, p + head.dataSize);
    p += head.dataSize;
    if (head.type == static_cast<uint16_t>(HostObjectType::Ole)) {
      ++counts.ole;
      EXPECT_EQ(head.flags, 0x4000) << name;
      const uint32_t storage = HostOleStorageSize(data);
      ASSERT_EQ(storage + 58, data.size()) << name;
      StorageTree tree;
      // The storage sits between 42 leading and 16 trailing bytes, together the 58 above: 1536
      // bytes of storage fill offsets 42 to 1577 of 1594.
      EXPECT_EQ(ReadStorage(Bytes(data.begin() + 42, data.begin() + 42 + storage), &tree, nullptr),
                S_OK)
          << name;
    } else if (head.type == static_cast<uint16_t>(HostObjectType::Picture)) {
      ++counts.pictures;
    }
  }
  // The loop also ends when fewer bytes than a head remain; such a leftover is caught here.
  EXPECT_EQ(p, end) << name << ": the section holds exactly its objects";
  view.Reset();
}

TEST(OleObjectsCorpus, EmbeddedObjectsReachTheImageAsOleRecords) {
  if (!CorpusPresent()) GTEST_SKIP() << CorpusAbsentMessage();
  const std::vector<fs::path> documents = CorpusDocxPaths(BrokenDocuments::LeftOut);
  int total = 0;
  int with_objects = 0;
  for (const fs::path& path : documents) {
    const std::string name = fs::relative(path, CorpusDir()).string();
    const Bytes bytes = ReadFileBytes(path);
    HGLOBAL input = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(input), bytes.data(), bytes.size());
    GlobalUnlock(input);
    // Little-endian 0x05E6 is 1510. On success the import puts the image's handle into the same
    // bytes, so the slot has to be large enough for a pointer.
    uint8_t slot[8] = {0xE6, 0x05};  // host version 1510
    const int16_t code = ZR_Import(input, INVALID_HANDLE_VALUE, nullptr, slot, nullptr, 0);
    GlobalFree(input);
    if (code != 0) continue;  // the text road's corpus test holds the codes
    HGLOBAL image = nullptr;
    std::memcpy(&image, slot, sizeof image);
    const auto* data = static_cast<const uint8_t*>(GlobalLock(image));
    const uint8_t* limit = data + GlobalSize(image);
    const ReadImage read = ReadHostImage(data, GlobalSize(image));
    EXPECT_EQ(read.mainBlocks.size(), read.blockCount) << name << ": the image is not well-formed";
    ObjectCounts counts;
    // The block pointers lead into the locked image, so it is unlocked and freed only after this
    // loop.
    for (const uint8_t* block : read.mainBlocks) CountBlockObjects(block, limit, name, counts);
    GlobalUnlock(image);
    GlobalFree(image);
    if (counts.ole == 0) continue;
    std::printf("%-60s %3d embedded objects, %3d inline pictures\n", name.c_str(), counts.ole,
                counts.pictures);
    total += counts.ole;
    ++with_objects;
  }
  std::printf("%d embedded objects in %d documents\n", total, with_objects);
  RecordProperty("embedded_objects", total);
  RecordProperty("documents_with_objects", with_objects);
  EXPECT_GT(total, 0);
}

}  // namespace
