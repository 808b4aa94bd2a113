// Running the export over images built by the test writer, and reading the
// packages it writes.
#ifndef ZR_TESTS_EXPORT_EXPORT_FIXTURE_H_
#define ZR_TESTS_EXPORT_EXPORT_FIXTURE_H_

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "export/cf_export.h"
#include "support/host_image_writer.h"
#include "win32.h"

// CFExport with the handlers the tests drive opened to them; its state is
// reached one concern's struct at a time.
class ExportProbe : public CFExport {
 public:
  using CFExport::CFExport;

  using CFExport::AddFontByName;
  using CFExport::AddPart;
  using CFExport::AdvanceStoryBlock;
  using CFExport::AssignUniqueObjectName;
  using CFExport::ColorText;
  using CFExport::FieldContinuesInNextBlock;
  using CFExport::FindObjItemStorage;
  using CFExport::FindOrAddFont;
  using CFExport::FontName;
  using CFExport::GetObjectName;
  using CFExport::HostFontEntry;
  using CFExport::InitDefaultTabs;
  using CFExport::MapHostFonts;
  using CFExport::OpenInput;
  using CFExport::ReadDocumentHeader;
  using CFExport::RegisterListLevel;
  using CFExport::ResetListCounters;
  using CFExport::ResolveSectionBreaks;
  using CFExport::StartBlockTables;
  using CFExport::WriteLvl;
  using CFExport::WritePPr;
  using CFExport::WriteRPr;

  ExportPackageState& package() { return m_package; }
  ExportImageState& image() { return m_image; }
  ExportStoryState& story() { return m_story; }
  ExportSectionState& sections() { return m_sections; }
  ExportFontState& fonts() { return m_fonts; }
  ExportStyleState& styles() { return m_styles; }
  ExportFormattingState& formatting() { return m_formatting; }
  ExportListState& lists() { return m_lists; }
  ExportTableState& tables() { return m_tables; }
};

// A new movable block holding `bytes` (none for an empty vector), unlocked.
HGLOBAL BlockOf(const Bytes& bytes);

struct ExportOutcome {
  int code = -1;
  int32_t size = -1;  // the size cell as the export left it
  Bytes package;      // the handed-back block's bytes (freed), or empty
  bool blockHandedOver = false;
};

// ZR_Export of `image` into a new movable block.
ExportOutcome ExportToBlock(const Bytes& image, const void* params = nullptr);

// The entries of a package by name, each inflated; empty when it does not
// open or an entry does not extract.
std::map<std::string, std::string> PackageEntries(const Bytes& package);

// The part of a package as text; "" when absent.
std::string EntryText(const Bytes& package, const std::string& name);

// The XML declaration every part begins with.
extern const char kDeclaration[];

// The XML without its indentation: every line feed (with a CR before it)
// and the TABs that follow it are removed.
std::string Compact(const std::string& xml);

// The rId numbers of a part replaced by their distance from `base`:
// "rId00042" becomes "rId+2" for a base of 40.
std::string RelativeIds(const std::string& xml, int base);
// The first rId number of a text; -1 when there is none.
int FirstId(const std::string& xml);

// The children `write` adds under a w:document element declaring
// `namespaces` besides its own, serialised without indentation and without
// the w:document element itself.
std::string WrittenXml(const std::function<void(XmlWriterNode*)>& write,
                       std::span<const NamespaceRecord> namespaces = {});

// An image of the given blocks (main story), one section by default, a
// document record with one paragraph style "Normal" whose font is the
// default TestFont's.
TestImage StoryImage(std::vector<Bytes> blocks, std::vector<Bytes> sections = {});

// A block of paragraphs, each ended by a mark, in one run of font 1, each
// paragraph with its ParaStyles entry `styles[k]` (1 when not given), its
// format without tab stops (as its style: no paragraph properties).
TestBlock Paragraphs(const std::vector<WideString>& texts, std::vector<uint16_t> styles = {});

// The children of w:body in the document exported from `image`, without
// indentation; empty when the export fails (`*code`, when given, receives
// the result).
std::string Body(const TestImage& image, int* code = nullptr);

#endif  // ZR_TESTS_EXPORT_EXPORT_FIXTURE_H_
