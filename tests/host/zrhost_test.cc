// The command-line host and the library's export surface, as a host sees them.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/host_image_writer.h"
#include "support/package_builder.h"
#include "support/run_command.h"
#include "support/test_paths.h"

namespace {

// Each expected line is looked up as a substring, so info may print more around it. The output is
// streamed into the failure messages, since the exit status alone would not tell which line
// changed.
TEST(Zrhost, InfoPrintsTheAcceptedHostVersions) {
  CommandResult run = RunCommand(BuildDir() + "/zrhost info");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("lowest host version: 1400"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("highest host version: 1510"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("fixed values: 4 0 31 33"), std::string::npos) << run.output;
}

// A command line that zrhost cannot use ends with status 64, apart from the result codes of a
// failed conversion such as 1, 5 and 10 in the tests below. A missing operand and an unknown
// option value give the same 64.
TEST(Zrhost, UnknownCommandIsAUsageError) {
  CommandResult run = RunCommand(BuildDir() + "/zrhost frobnicate");
  EXPECT_EQ(run.status, 64);
  EXPECT_NE(run.output.find("usage"), std::string::npos);
}

// The library exports its entries by name and nothing else: no C++ symbols,
// no allocation operators.
TEST(LibraryExports, OnlyTheEntriesAreVisible) {
  // nm lists the dynamic symbols defined in the library, one to a line, as address, type letter
  // and name.
  CommandResult run = RunCommand("nm -D --defined-only " + BuildDir() + "/libzrdox.so");
  ASSERT_EQ(run.status, 0) << run.output;
  std::string names;
  size_t start = 0;
  while (start < run.output.size()) {
    size_t end = run.output.find('\n', start);
    // The last line may lack its newline. It then ends at the end of the output, and start moves
    // past that end and stops the loop.
    if (end == std::string::npos) end = run.output.size();
    std::string line = run.output.substr(start, end - start);
    start = end + 1;
    // The name follows the last space and the type letter stands just before that space: in
    // "0000000000001139 T ZR_Import" the letter is T. A line without a space is no symbol line and
    // is skipped.
    size_t space = line.rfind(' ');
    if (space == std::string::npos) continue;
    std::string type = line.substr(space - 1, 1);
    std::string name = line.substr(space + 1);
    if (type == "A") continue;  // version nodes
    names += name + "\n";
  }
  // nm sorts by name, so the expected list is alphabetical. Comparing the whole string catches an
  // additional export as well as a missing one; a new entry must be put in its sorted place here.
  EXPECT_EQ(names, "GetFilterInfo\nZR_Export\nZR_Import\n");
}

// A host image in a file of a new folder, removed with the folder.
struct ImageFile {
  std::filesystem::path dir;
  std::string path;
  // mkdtemp replaces the six X's in place, so the pattern has to be a writable string.
  explicit ImageFile(const Bytes& bytes) {
    std::string pattern = (std::filesystem::temp_directory_path() / "zrhost-XXXXXX").string();
    dir = mkdtemp(pattern.data());
    path = (dir / "image.zrimg").string();
    // The stream is a temporary that closes at the end of this statement, so the bytes are on disk
    // before a test starts zrhost on the file.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  ~ImageFile() { std::filesystem::remove_all(dir); }
  // Output files go into the same folder as the image, so the destructor removes them too.
  std::string Out(const std::string& name) const { return (dir / name).string(); }
};

// A file that cannot be opened reads as an empty string and not as an error, so callers check the
// size or the content of what they get.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The block has its paragraph style section switched on, and the document record brings the one
// style, Normal, that goes with it. The export tests use this image as the valid input and damage
// a copy where they need a bad one.
Bytes OneParagraphImage() {
  TestImage image;
  TestBlock block = SimpleBlock(WTEXT("Hello from the host"));
  block.paraStyles = true;
  image.blocks = {BuildBlock(block)};
  TestDocumentRecord record;
  TestStyle normal;
  normal.name = WTEXT("Normal");
  record.styles = {normal};
  image.record = record;
  image.sections = {BuildSection(TestSection{})};
  return BuildImage(image);
}

TEST(Zrhost, ExportWritesThePackageByFileHandleAndByBlock) {
  ImageFile image(OneParagraphImage());
  // The option carries its own trailing space because it is spliced straight into the command
  // line; the empty mode leaves the default way of writing.
  for (const std::string mode : {"", "--to block "}) {
    SCOPED_TRACE(mode);
    const std::string out = image.Out("out.docx");
    CommandResult run = RunCommand(BuildDir() + "/zrhost export " + mode + image.path + " " + out);
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string package = ReadText(out);
    // 22 bytes is the size of a zip end record with no entries, so a longer file holds more than
    // an empty archive.
    ASSERT_GT(package.size(), 22u);
    EXPECT_EQ(package.substr(0, 4), std::string("PK\x03\x04", 4));  // a local header first
    // The content check needs an external program. Without unzip the test still checks the size
    // and the signature.
    if (HaveProgram("unzip")) {
      CommandResult list = RunCommand("unzip -p " + out + " word/document.xml");
      EXPECT_EQ(list.status, 0);
      // The angle brackets make sure that the text is the whole content of one element and was not
      // split over several.
      EXPECT_NE(list.output.find(">Hello from the host<"), std::string::npos) << list.output;
    }
  }
}

TEST(Zrhost, ExportFailuresGiveTheResultCodeAndItsName) {
  Bytes bad = OneParagraphImage();
  // The host version is the first 16-bit value of the image. 1511 is one above the highest
  // accepted version, 1510, and the rest of the image stays valid, so the version alone causes the
  // refusal.
  PokeLe16(bad, 0, 1511);
  ImageFile image(bad);
  CommandResult run =
      RunCommand(BuildDir() + "/zrhost export " + image.path + " " + image.Out("out.docx"));
  EXPECT_EQ(run.status, 10);
  EXPECT_NE(run.output.find("UnsupportedVersion (10)"), std::string::npos) << run.output;
  CommandResult usage = RunCommand(BuildDir() + "/zrhost export " + image.path);
  EXPECT_EQ(usage.status, 64);
  // A block whose byte count (at offset 19) is below its counts block.
  const Bytes short_block = {0xe6, 0x05, 0x01, 0x00, 0x0e, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                             0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                             0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01, 0x00,
                             0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  // The bytes e6 05 at the start read as 1510, an accepted version, so the refusal comes from the
  // block: the four bytes at offset 19 hold a byte count of 0.
  ImageFile short_image(short_block);
  CommandResult refused = RunCommand(BuildDir() + "/zrhost export " + short_image.path + " " +
                                     short_image.Out("out.docx"));
  EXPECT_EQ(refused.status, 1) << refused.output;
  EXPECT_NE(refused.output.find("InvalidFormat (1)"), std::string::npos) << refused.output;
}

// Standard output that nobody reads any more: the write fails and the host
// reports it instead of being ended by the signal.
TEST(Zrhost, AClosedOutputPipeIsAFailedWrite) {
  if (!HaveProgram("python3")) GTEST_SKIP() << "python3 is not installed";
  ImageFile image(OneParagraphImage());
  for (const std::string mode : {"", "--to block "}) {
    SCOPED_TRACE(mode);
    // The final "-" names standard output as the target. Status 5 has to come from zrhost itself;
    // a process ended by the signal could not return it.
    CommandResult run =
        RunCommand("python3 " + SourceDir() + "/tests/interop/run_with_closed_stdout.py " +
                   BuildDir() + "/zrhost export " + mode + image.path + " -");
    EXPECT_EQ(run.status, 5) << run.output;
  }
}

// The sample package, packed from its XML into a new folder.
struct SamplePackage {
  // The result of the packing is kept in a member because ASSERT macros cannot be used in a
  // constructor. A test that needs the package checks packed.status first.
  SamplePackage() {
    char pattern[] = "/tmp/zrhost-import-XXXXXX";
    dir = mkdtemp(pattern);
    path = (dir / "letter.docx").string();
    packed = RunCommand("python3 " + SourceDir() + "/scripts/make_sample.py " + SourceDir() +
                        "/samples/letter " + path);
  }
  ~SamplePackage() { std::filesystem::remove_all(dir); }
  std::string Out(const std::string& name) const { return (dir / name).string(); }
  std::filesystem::path dir;
  std::string path;
  CommandResult packed;
};

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The first way of passing the package sets the reference image and the later ones must match it
// byte for byte.
TEST(Zrhost, ImportWritesTheSameImageWhicheverWayThePackageComes) {
  if (!HaveProgram("python3")) GTEST_SKIP() << "python3 is not installed";
  SamplePackage sample;
  ASSERT_EQ(sample.packed.status, 0) << sample.packed.output;
  std::string first;
  for (const std::string via : {"block", "file", "memory"}) {
    SCOPED_TRACE(via);
    const std::string out = sample.Out(via + ".img");
    CommandResult run =
        RunCommand(BuildDir() + "/zrhost import --via " + via + " " + sample.path + " " + out);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("bytes written to " + out), std::string::npos) << run.output;
    const std::string image = FileBytes(out);
    // The size is checked before single bytes are read. They are then cast to unsigned: the low
    // byte of 1510 is 0xE6, which a signed char would turn into a negative number.
    ASSERT_GT(image.size(), 14u);
    // Host version 1510, two sections' worth of text in one main block.
    EXPECT_EQ(static_cast<uint8_t>(image[0]) | static_cast<uint8_t>(image[1]) << 8, 1510);
    EXPECT_EQ(image[2], 1);
    if (first.empty()) first = image;
    EXPECT_EQ(image, first);
  }
  // 1400 is the lowest accepted version, and the image must carry the version asked for: 0x78 and
  // 0x05 in its first two bytes.
  CommandResult titled = RunCommand(BuildDir() + "/zrhost import --title --host-version 1400 " +
                                    sample.path + " " + sample.Out("t.img"));
  EXPECT_EQ(titled.status, 0) << titled.output;
  EXPECT_NE(titled.output.find("title: A letter in two sections"), std::string::npos)
      << titled.output;
  const std::string old_image = FileBytes(sample.Out("t.img"));
  ASSERT_GT(old_image.size(), 2u);
  EXPECT_EQ(static_cast<uint8_t>(old_image[0]) | static_cast<uint8_t>(old_image[1]) << 8, 1400);
}

TEST(Zrhost, ImportFailuresGiveTheResultCodeAndItsName) {
  // Just the temporary folder is used here, so the packing result is not checked and the test also
  // runs without python3.
  SamplePackage sample;
  std::ofstream(sample.Out("not.docx")) << "not a package";
  CommandResult bad = RunCommand(BuildDir() + "/zrhost import " + sample.Out("not.docx") + " " +
                                 sample.Out("x.img"));
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.output.find("InvalidFormat"), std::string::npos) << bad.output;
  // The input is the same bad file, yet the status is 10 and not 1: the version is refused ahead
  // of the package's format.
  CommandResult old = RunCommand(BuildDir() + "/zrhost import --host-version 1399 " +
                                 sample.Out("not.docx") + " " + sample.Out("x.img"));
  EXPECT_EQ(old.status, 10);
  CommandResult usage = RunCommand(BuildDir() + "/zrhost import --via pipe a b");
  EXPECT_EQ(usage.status, 64);
}

// Whether the image holds `text` as UTF-16 units (ASCII text only).
bool ImageHolds(const std::string& image, const std::string& text) {
  // Each character is followed by a zero byte, as little-endian UTF-16 stores it: "DATE" becomes
  // 44 00 41 00 54 00 45 00. The search covers the whole image, whatever record the text is in.
  std::string units;
  for (const char c : text) {
    units += c;
    units += '\0';
  }
  return image.find(units) != std::string::npos;
}

// The options that fill the parameter block as a host would: without them
// the image is the one of no parameters at all.
TEST(Zrhost, ImportOptionsDeclareWhatTheHostTakes) {
  const std::string hyperlink_type = std::string(package_text::kRelationshipTypeBase) + "hyperlink";
  // One paragraph holds a DATE field with the result "d" and a link. The link's target, page.htm,
  // is relative, so the location options below have something to resolve.
  PackageBuilder builder = PackageBuilder::MinimalDocument(
      "<w:p><w:fldSimple w:instr=\"DATE\"><w:r><w:t>d</w:t></w:r></w:fldSimple>"
      "<w:hyperlink r:id=\"x\"><w:r><w:t>l</w:t></w:r></w:hyperlink></w:p>");
  builder.Set("word/_rels/document.xml.rels",
              RelationshipsXml({{"x", hyperlink_type, "page.htm", "External"}}));
  const Bytes bytes = builder.Build();
  ImageFile package(bytes);
  // The lambda returns a value, so it uses EXPECT and names the options in the message; an ASSERT
  // would need a void function.
  const auto import = [&package](const std::string& options, const std::string& out) {
    CommandResult run = RunCommand(BuildDir() + "/zrhost import " + options + " " + package.path +
                                   " " + package.Out(out));
    EXPECT_EQ(run.status, 0) << options << ": " << run.output;
    return ReadText(package.Out(out));
  };
  const std::string plain = import("", "plain.img");
  EXPECT_FALSE(ImageHolds(plain, "DATE"));
  EXPECT_TRUE(ImageHolds(plain, "page.htm"));
  // This option alone leaves the image identical to the one without options.
  EXPECT_EQ(import("--hyperlink-fields", "links.img"), plain);

  EXPECT_TRUE(ImageHolds(import("--host-fields", "fields.img"), "DATE"));
  // A list without DATE: no field record; one naming it (which implies
  // host field support): the record.
  EXPECT_FALSE(ImageHolds(import("--fields PAGE,TIME", "time.img"), "DATE"));
  const std::string listed = import("--fields PAGE,DATE,HYPERLINK", "listed.img");
  EXPECT_TRUE(ImageHolds(listed, "DATE"));
  EXPECT_TRUE(ImageHolds(listed, "HYPERLINK"));

  // Each group of four backslashes is two in the command and one after the shell. With both
  // locations given, the link resolves against the document location.
  const std::string located =
      import("--document-location http://b/dir/ --first-location D:\\\\out\\\\", "located.img");
  EXPECT_TRUE(ImageHolds(located, "http://b/dir/page.htm"));
  EXPECT_TRUE(ImageHolds(located, "http://b/dir/"));
  // The folder of the third location, a file, as a local path.
  EXPECT_TRUE(
      ImageHolds(import("--third-location C:/in/doc.docx", "third.img"), "C:\\in\\page.htm"));

  // An option that lacks its value is a usage error as well.
  CommandResult usage = RunCommand(BuildDir() + "/zrhost import --fields");
  EXPECT_EQ(usage.status, 64);
}

}  // namespace
