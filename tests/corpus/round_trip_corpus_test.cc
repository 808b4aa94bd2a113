// The round trip of the corpus through the image: every document that
// imports is exported and the package imported again; the second image
// holds the same text, paragraph and character formats, list bytes, style
// records, table records and objects (types, sizes, picture bytes) as the
// first, but where a table of known
// differences names a value the package cannot carry. The exported parts
// keep the schema's element order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "hostimage/host_block_layout.h"
#include "hostimage/host_block_records.h"
#include "hostimage/host_image_view.h"
#include "hostimage/host_object_data.h"
#include "hostimage/host_object_types.h"
#include "hostimage/host_section_entries.h"
#include "runtime/memory/little_endian.h"
#include "runtime/text/wide_string.h"
#include "support/host_image_walk.h"
#include "support/ole_storage_support.h"
#include "support/schema_order.h"
#include "support/test_paths.h"
#include "support/zip_fixture.h"
#include "zip/part.h"
#include "zip/zip_package.h"

namespace {

// StyleFields compares a style record's kind with this value to choose between the "style." and
// "charstyle." field names.
constexpr uint16_t kCharacterStyleKind = 2;

// A record read for comparison: its fields by name, each value as text.
using Fields = std::vector<std::pair<std::string, std::string>>;

// The known differences: fields (a name, or a prefix ending in ".") whose
// value the package as the export writes it cannot carry, with the reason.
const std::map<std::string, const char*> kKnownDifferences = {
    {"charstyle.baseStyle",
     "a character style is based on no paragraph style in the package: the host's base "
     "paragraph style is lost"},
    {"charstyle.font.",
     "what a character style took from its base paragraph style comes back from the "
     "document defaults"},
    {"charstyle.paragraph.", "a character style carries no paragraph properties in the package"},
    {"charstyle.color",
     "as charstyle.font.: a colour a character style took from the document defaults comes back "
     "as automatic, the exported defaults naming none"},
    {"run.baseline",
     "w:position is in half-points: a baseline shift that is no multiple of 10 twips loses its "
     "rest"},
    {"charstyle.baseline", "as run.baseline"},
    {"style.baseStyle",
     "every paragraph style but the first is written based on one: a base of none or out of "
     "range becomes the first style, and the first is based on nothing"},
    {"run.style",
     "a run names no character style in the package (no w:rStyle): its properties are written "
     "in full"},
    {"run.font.charset",
     "the font table gives one character set per face, the first the export met (the "
     "start-up fonts Arial, Times New Roman and Symbol have 0)"},
    {"style.font.charset", "as run.font.charset"},
    {"run.font.pitchAndFamily",
     "the font table gives one family and pitch per face: a face used with several keeps the "
     "first"},
    {"style.font.pitchAndFamily", "as run.font.pitchAndFamily"},
    {"list.flags",
     "a restart is written as a list of its own, which the second import reads as a new list, "
     "not a restart"},
    {"list.bulletSize",
     "a bullet the size of its text (65535) is written with its run's size, which the second "
     "import reads as its own"},
    {"style.list.bulletSize", "as list.bulletSize"},
    {"paragraph.tabs",
     "an empty body comes out of the import as one paragraph without tab stops, which the "
     "package cannot say: the second import gives every paragraph without stops of its own "
     "the default stops"},
    {"style.paragraph.tabs",
     "a list level is written with a tab stop at its label's indent, which the second import "
     "gives the styles that use the level"},
    {"list.number",
     "a paragraph that continues numbering carries the first number of its run, the host "
     "counting on from it; where a list of another kind came between at its level, the export "
     "writes it in a list of its own that starts at the paragraph's own number, which the "
     "second import reads as a restart at that number: the label shows the same number"},
    {"style.list.number",
     "a paragraph style's numbered level is registered without a number and written to start "
     "at 1: the style's own start comes back as 1 (its paragraphs carry their own numbers)"},
    {"object.anchor",
     "the export writes offsets as exact EMU (twips x 635) and places a framed text box's "
     "shape half its border width, rounded up, inside its outer box; the import reads EMU as "
     "(v + 317) / 635 toward zero (a negative offset comes back one twip nearer to 0) and "
     "widens the shape by half the border width rounded down (an odd border moves the box one "
     "twip right and down)"},
    {"object.run.",
     "an object's run holds only its drawing or object (no w:rPr): its anchor character takes "
     "the paragraph's run properties"},
    {"ole.storage.withoutPresentation",
     "the import found no preview it could make the storage's presentation of (an EMF preview "
     "is converted only against a screen, which the stand-in lacks), so the export writes a "
     "blank preview, which the second import adds to the storage as its presentation"},
    {"table.cellProps.row",
     "the package carries a row's break and height once, in w:trPr (w:cantSplit from its first "
     "cell, w:trHeight the largest of its cells): a cell whose own format gives other ones, as "
     "the default format of the plain columns of a rebuilt merged row does, comes back with the "
     "row's"},
};

// Documents whose differences go beyond the fields above, with the reason.
const std::map<std::string, const char*> kKnownDocuments = {
    {"docx4j/themeFontLang.docx",
     "its Normal style is based on a style the sheet does not hold (167): what Normal and the "
     "styles and paragraphs after it inherit is lost"},
    {"pydocx/has_missing_image.docx",
     "its picture's part is missing: the import links it to the marker \"Unknown Format\", "
     "whose space the relationship's target escapes"},
};

// The entry of kKnownDifferences that names `field`, or null.
const char* KnownDifference(const std::string& field) {
  // The scan takes the first match in key order. An entry ending in "." covers every field below
  // it, so "charstyle.font." answers for "charstyle.font.height", while one without the dot must
  // match whole: "style.baseStyle" does not excuse "charstyle.baseStyle". The returned pointer
  // belongs to a key of the constant map and stays valid for the whole run.
  for (const auto& [name, reason] : kKnownDifferences) {
    if (field == name || (name.ends_with(".") && field.starts_with(name))) return name.c_str();
  }
  return nullptr;
}

std::string Text(const WideString& text) {
  std::string out;
  for (WCHAR c : text) {
    if (c >= 0x20 && c < 0x7F) {
      out.push_back(static_cast<char>(c));
    } else {
      out += "\\u" + std::to_string(c);
    }
  }
  return out;
}

// Joins the stops in the order the format holds them, each as kind, colon, position and a space,
// so a stop of kind 0 at 720 gives "0:720 ". The same stops in another order therefore count as a
// difference.
std::string Tabs(const HostParagraphFormat& format) {
  std::string text;
  for (const HostTabStop& tab : format.tabs)
    text += std::to_string(tab.kind) + ":" + std::to_string(tab.position) + " ";
  return text;
}

// Compare pairs fields by their index, so the order here must be the same for every record. The
// style comes first because Compare prints the first field's value to identify the record.
Fields ParagraphFields(const HostParagraphFormat& f, uint16_t style) {
  return {{"paragraph.style", std::to_string(style)},
          {"paragraph.flags", std::to_string(f.flags)},
          {"paragraph.leftIndent", std::to_string(f.leftIndent)},
          {"paragraph.rightIndent", std::to_string(f.rightIndent)},
          {"paragraph.firstLineIndent", std::to_string(f.firstLineIndent)},
          {"paragraph.spaceBefore", std::to_string(f.spaceBefore)},
          {"paragraph.spaceAfter", std::to_string(f.spaceAfter)},
          {"paragraph.lineSpacing", std::to_string(f.lineSpacing)},
          {"paragraph.borderFlags", std::to_string(f.borderFlags)},
          {"paragraph.borderWidth", std::to_string(f.borderWidth)},
          {"paragraph.borderDistance", std::to_string(f.borderDistance)},
          {"paragraph.tabs", Tabs(f)}};
}

// The list bytes, their text ids replaced by the texts of `names`.
Fields ListFields(const HostListBytes& l, const std::vector<WideString>& names) {
  // Text ids count from 1: id 0 means no text and gives "", id 3 gives names[2], and an id past
  // the end gives "?". Comparing texts rather than ids keeps two images equal when they merely
  // number the same texts differently.
  const auto text = [&names](uint16_t id) {
    return id == 0 ? std::string() : id <= names.size() ? Text(names[id - 1u]) : "?";
  };
  return {{"list.kind", std::to_string(l.kind)},
          {"list.level", std::to_string(l.level)},
          {"list.suffix", std::to_string(l.suffix)},
          {"list.flags", std::to_string(l.flags)},
          {"list.number", std::to_string(l.number)},
          {"list.prefixChar", std::to_string(l.prefixChar)},
          {"list.suffixChar", std::to_string(l.suffixChar)},
          {"list.bulletChar", std::to_string(l.bulletChar)},
          {"list.bulletSize", std::to_string(l.bulletSize)},
          {"list.prefixText", text(l.prefixTextId)},
          {"list.suffixText", text(l.suffixTextId)}};
}

// The caller's prefix carries its own closing dot ("run.font." or "style.font."), which makes
// names such as "run.font.charset" that the table of known differences can look up.
Fields FontFields(const std::string& prefix, const HostFontAttributes& a, const WideString& face) {
  return {{prefix + "height", std::to_string(a.height)},
          {prefix + "weight", std::to_string(a.weight)},
          {prefix + "italic", std::to_string(a.italic)},
          {prefix + "underline", std::to_string(a.underline)},
          {prefix + "strikeout", std::to_string(a.strikeout)},
          {prefix + "charset", std::to_string(a.charset)},
          {prefix + "pitchAndFamily", std::to_string(a.pitchAndFamily)},
          {prefix + "face", Text(face)}};
}

// The text of part `name` of a package; "" when it is absent.
std::string PartText(const std::vector<uint8_t>& package, const std::string& name) {
  ZipPackage zip;
  // A package that does not open, or a part that cannot be extracted, also gives "", so the caller
  // sees the same result as for an absent part.
  if (!zip.Open(package)) return {};
  Part part;
  if (!zip.GetPartUtf8(name, &part)) return {};
  SAFEARRAY* array = nullptr;
  if (part.Extract(&array) != ZipResult::Ok || array == nullptr) return {};
  const Bytes bytes = TakeArrayBytes(array);
  return std::string(bytes.begin(), bytes.end());
}

// Copies up to the first zero unit or `count` units, whichever comes first, so a name that fills
// its whole field needs no terminator and anything after a terminator stays out of the comparison.
WideString Face(const WCHAR* units, size_t count) {
  WideString face;
  for (size_t i = 0; i < count && units[i] != 0; ++i) face.push_back(units[i]);
  return face;
}

// The fields of a style record, named "style." for a paragraph style and
// "charstyle." for a character style.
Fields StyleFields(const SheetStyle& s) {
  const HostStyleFormat& f = s.format;
  // The name leads the list so that Compare's example shows which style differs.
  Fields fields = {{"style.name", Text(s.name)},
                   {"style.kind", std::to_string(f.kind)},
                   {"style.baseStyle", std::to_string(f.baseStyle)},
                   {"style.nextStyle", std::to_string(f.nextStyle)},
                   {"style.baseline", std::to_string(f.baseline)},
                   {"style.color", std::to_string(f.color)},
                   {"style.background", std::to_string(f.background)},
                   {"style.propertyMask", std::to_string(f.propertyMask)}};
  for (auto& field : FontFields("style.font.", f.font, Face(f.face.data(), f.face.size())))
    fields.push_back(field);
  // The paragraph style is passed as 0 for every style record, so "style.paragraph.style" is equal
  // on both sides; the style's own links are compared through baseStyle and nextStyle instead.
  for (auto& field : ParagraphFields(f.paragraph, 0))
    fields.emplace_back("style." + field.first, field.second);
  // No names are passed here, so any text id other than 0 reads as "?": the comparison sees
  // whether a style has a prefix or suffix text, but not which one.
  for (auto& field : ListFields(f.list, {}))
    fields.emplace_back("style." + field.first, field.second);
  // The renaming runs last so that it reaches the font, paragraph and list fields too:
  // "style.font.height" becomes "charstyle.font.height". Known differences can then be allowed for
  // one kind of style without excusing the other.
  if (f.kind == kCharacterStyleKind) {
    for (auto& field : fields) field.first = "char" + field.first;
  }
  return fields;
}

// What the comparison reads of one image's main story and style sheet.
struct StoryFacts {
  // Empty while the image reads well; otherwise the first fault met, after which the other members
  // may be incomplete.
  std::string problem;
  WideString text;  // the written paragraphs' units, marks included
  // Per unit of `text`, the index of its run's fields in `runs`.
  std::vector<uint32_t> unitRuns;
  // One entry per character format record, appended block after block, so an index is valid across
  // the whole story. UINT32_MAX in `unitRuns` marks a unit that no run covers.
  std::vector<Fields> runs;
  std::vector<Fields> paragraphs;  // paragraph fields and list fields
  std::vector<Fields> tables;
  std::vector<SheetStyle> styles;
  // The inline objects (in text order, one per anchor character) and then
  // the anchored objects of every block.
  std::vector<Fields> objects;
};

// Declared ahead because the two call each other: ObjectFields reads a text frame's data as a
// story, and ReadStory reaches ObjectFields again for the objects inside it.
StoryFacts ReadStory(const std::vector<uint8_t>& image);

// FNV-1a of a byte range, to compare picture bytes.
std::string Digest(std::span<const uint8_t> bytes) {
  // The 64-bit offset basis and prime of FNV-1a; the product wraps, as the hash intends. The
  // length goes in front, so an empty range gives "0:14695981039346656037" and a change of size is
  // visible in the message.
  uint64_t h = 14695981039346656037ull;
  for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  return std::to_string(bytes.size()) + ":" + std::to_string(h);
}

// The fields of one object: its type, size and scales and, for a picture,
// its type text, link path and bytes. A metafile's placeable header is not
// compared: the package holds the metafile without it, and the second
// import makes one.
Fields ObjectFields(uint32_t type, int64_t width, int64_t height, uint32_t scale_x,
                    uint32_t scale_y, std::span<const uint8_t> data) {
  // The type comes first, so an example names the kind of object that differs. Scales are joined
  // as "x,y" and sizes as "1440x720", which makes each pair one field.
  Fields fields = {{"object.type", std::to_string(type)},
                   {"object.size", std::to_string(width) + "x" + std::to_string(height)},
                   {"object.scale", std::to_string(scale_x) + "," + std::to_string(scale_y)}};
  if (type == static_cast<uint32_t>(HostObjectType::Picture)) {
    const std::optional<HostPictureData> picture = ReadHostPictureData(data);
    if (!picture) {
      // The list ends here, shorter than that of a readable picture. If only one image is
      // malformed, Compare meets "malformed" against a type text and reports it.
      fields.emplace_back("picture.data", "malformed");
      return fields;
    }
    std::span<const uint8_t> bytes = picture->picture;
    // The placeable header takes 22 bytes. Data shorter than that is kept whole, since subspan may
    // not start past the end.
    if (picture->type == "wmf" && bytes.size() >= 22) bytes = bytes.subspan(22);
    fields.emplace_back("picture.type", picture->type);
    fields.emplace_back("picture.link",
                        std::string(picture->linkPath.begin(), picture->linkPath.end()));
    fields.emplace_back("picture.bytes", Digest(bytes));
  }
  // A text frame's story, read as an image of its own: its text and the
  // number of its paragraphs and objects.
  if (type == static_cast<uint32_t>(HostObjectType::TextFrame)) {
    // The frame's data is copied because ReadStory takes a vector, and a frame within a frame
    // recurses in the same way. Only the text and two counts are kept, so a format changed inside
    // a frame does not show here.
    const StoryFacts story = ReadStory(std::vector<uint8_t>(data.begin(), data.end()));
    if (!story.problem.empty()) {
      // A fault in the frame's story becomes a field of the object and leaves the outer story's
      // `problem` alone; two frames with the same fault compare as equal.
      fields.emplace_back("frame.story", story.problem);
      return fields;
    }
    fields.emplace_back("frame.text", Text(story.text));
    fields.emplace_back("frame.paragraphs", std::to_string(story.paragraphs.size()));
    fields.emplace_back("frame.objects", std::to_string(story.objects.size()));
  }
  // An embedded object's storage bytes, named apart when the storage holds
  // no presentation for the export to write as the preview.
  if (type == static_cast<uint32_t>(HostObjectType::Ole)) {
    const uint32_t storage = HostOleStorageSize(data);
    // The storage follows the fixed record head, so the head's size is skipped before `storage`
    // bytes are taken.
    const std::span<const uint8_t> bytes = data.subspan(HostOleRecordHead::kSize, storage);
    StorageTree tree;
    // The order of the tests matters: an empty storage is never parsed, and the tree is searched
    // only after a successful read. The stream name begins with the control character 2; the hex
    // escape ends there because "O" is no hex digit.
    const bool presented =
        storage != 0 &&
        SUCCEEDED(ReadStorage(std::vector<uint8_t>(bytes.begin(), bytes.end()), &tree, nullptr)) &&
        tree.contains("\x02OlePres000");
    // Only the name without a presentation stands in the table of known differences, so a storage
    // that had one and comes back with other bytes still fails. Compare takes the name from the
    // first image's record.
    fields.emplace_back(presented ? "ole.storage" : "ole.storage.withoutPresentation",
                        storage == 0 ? std::string("none") : Digest(bytes));
  }
  return fields;
}

void ReadObjects(const HostImageView& view, StoryFacts& facts) {
  // Records vary in length, a fixed head followed by dataSize bytes, so the next one can be found
  // only by stepping over the current one. A null pointer means that the loop does not run,
  // whatever the count says.
  const uint8_t* at = view.inlineObjects;
  for (uint32_t i = 0; at != nullptr && i < view.counts.inlineObjectCount; ++i) {
    const HostInlineObjectHead head = HostInlineObjectHead::Read(at);
    facts.objects.push_back(ObjectFields(head.type, head.width, head.height, head.scaleX,
                                         head.scaleY,
                                         {at + HostInlineObjectHead::kSize, head.dataSize}));
    at += HostInlineObjectHead::kSize + head.dataSize;
  }
  // Anchored objects have a longer walk of their own with a different head. They are appended
  // after the block's inline ones, and since CompareAll pairs objects by index, this order must
  // hold for both images.
  at = view.anchoredObjects;
  for (uint32_t i = 0; at != nullptr && i < view.anchoredObjectCount; ++i) {
    const HostAnchoredObjectHead head = HostAnchoredObjectHead::Read(at);
    Fields fields = ObjectFields(head.type, head.width, head.height, head.scaleX, head.scaleY,
                                 {at + HostAnchoredObjectHead::kSize, head.dataSize});
    // Written as position@x,y, for example "12@1440,-200". The position is the one in the record,
    // without the block offset that TableFields adds.
    fields.emplace_back("object.anchor", std::to_string(head.position) + "@" +
                                             std::to_string(head.x) + "," + std::to_string(head.y));
    fields.emplace_back("object.wrap", std::to_string(head.anchoring));
    facts.objects.push_back(std::move(fields));
    at += HostAnchoredObjectHead::kSize + head.dataSize;
  }
}

// Flattens a table into a few long strings with one entry per cell, so a single changed cell shows
// up as a change of the whole field.
Fields TableFields(const uint8_t* record, const HostImageView& view, uint32_t offset) {
  const HostTableRecordHead head = HostTableRecordHead::Read(record);
  Fields fields = {{"table.rows", std::to_string(head.rows)},
                   {"table.columns", std::to_string(head.cells)}};
  std::string cells;
  std::string props;
  std::string row_props;  // the row flags and height each cell's record carries
  // The cells follow the head directly, rows times columns of them. The cast makes the product
  // 32-bit unsigned arithmetic.
  for (uint32_t k = 0; k < uint32_t{head.rows} * head.cells; ++k) {
    const HostTableCell cell =
        HostTableCell::Read(record + HostTableRecordHead::kSize + k * HostTableCell::kSize);
    // Cell positions count within their block; adding `offset` turns them into positions in the
    // story. In a block that starts after 100 units, a cell from 5 to 9 gives "105-109".
    cells += std::to_string(offset + cell.first) + "-" + std::to_string(offset + cell.last) + "@" +
             std::to_string(cell.leftEdge) + "+" + std::to_string(cell.width) + " ";
    // Property numbers count from 1, with 0 for none. Such a cell, or one whose number is past the
    // count, adds "?" to both strings, which keeps their entries in step with the cells and avoids
    // a read outside the array.
    if (cell.props == 0 || cell.props > view.counts.cellPropsCount) {
      props += "? ";
      row_props += "? ";
      continue;
    }
    const HostCellProps p =
        HostCellProps::Read(view.cellProps + (cell.props - 1u) * HostCellProps::kSize);
    for (int16_t v : p.borderWidths) props += std::to_string(v) + ",";
    for (int16_t v : p.margins) props += std::to_string(v) + ",";
    props += std::to_string(p.shading) + "," + std::to_string(p.verticalAlignment) + " ";
    // The row values go in a field of their own so that the known difference in row break and
    // height does not hide a change of borders, margins, shading or alignment.
    row_props += std::to_string(p.rowFlags) + "," + std::to_string(p.rowHeight) + " ";
  }
  fields.emplace_back("table.cells", cells);
  fields.emplace_back("table.cellProps", props);
  fields.emplace_back("table.cellProps.row", row_props);
  return fields;
}

// Reads one block: the paragraphs written (all but the closing one of a
// block that more blocks follow), their units, runs and formats, and its
// table records at positions counted from the story's start.
void ReadBlock(const HostImageView& view, bool last_block, StoryFacts& facts) {
  // After a fault the remaining blocks are passed over, so the first problem is the one reported.
  if (!facts.problem.empty()) return;
  const HostBlockCounts& counts = view.counts;
  // Taken before this block adds its units, so it is the length of all earlier blocks: 0 for the
  // first.
  const uint32_t offset = static_cast<uint32_t>(facts.text.size());
  // Positions count from 1 and may reach textLength + 1, the place of the closing mark, and index
  // 0 stays unused. A text of 5 units thus needs 7 entries.
  std::vector<uint32_t> run_of(uint32_t{view.textLength} + 2, UINT32_MAX);
  for (uint32_t i = 0; i < counts.charFormatCount; ++i) {
    const HostCharFormat run = HostCharFormat::Read(view.charFormats + HostCharFormat::kSize * i);
    // Font numbers count from 1; the check must come before the two reads below, which use
    // run.font - 1 as an index.
    if (run.font < 1 || run.font > counts.fontCount) {
      facts.problem = "a run names no font";
      return;
    }
    const HostFontRecord font =
        HostFontRecord::Read(view.fonts + HostFontRecord::kSize * (run.font - 1u));
    WideString face;
    // Without the table of names the face stays empty, and the fonts are compared by their
    // attributes alone.
    if (view.fontNames != nullptr) {
      const HostFontNameExt name =
          HostFontNameExt::Read(view.fontNames + HostFontNameExt::kSize * (run.font - 1u));
      face = Face(name.face.data(), name.face.size());
    }
    Fields fields = FontFields("run.font.", font.attributes, face);
    fields.emplace_back("run.baseline", std::to_string(run.baseline));
    fields.emplace_back("run.color", std::to_string(run.color));
    fields.emplace_back("run.background", std::to_string(run.background));
    // The style references run parallel to the character formats, one per run; an image without
    // them gives 0 for each run.
    fields.emplace_back(
        "run.style",
        std::to_string(view.charStyles != nullptr ? GetU16(view.charStyles + kHostStyleRefSize * i)
                                                  : 0));
    // The index is taken before the push, so it is that of the entry about to be added.
    const auto index = static_cast<uint32_t>(facts.runs.size());
    facts.runs.push_back(std::move(fields));
    // The end is exclusive: a run with first 3 and length 2 covers positions 3 and 4. The second
    // condition stops a run that claims more than the text holds, and where runs overlap the later
    // one wins.
    for (uint32_t at = run.first; at < uint32_t{run.first} + run.length && at < run_of.size(); ++at)
      run_of[at] = index;
  }
  // A block that others follow ends with a closing paragraph that is not part of the story's
  // written text; counting it would add a paragraph at each block boundary. The test for 0 keeps
  // the unsigned count from wrapping.
  uint32_t written = counts.paragraphCount;
  if (!last_block && written != 0) --written;
  for (uint32_t i = 0; i < written; ++i) {
    const HostParaRecord record = HostParaRecord::Read(view.paragraphs + HostParaRecord::kSize * i);
    // These limits protect the reads below: the format number indexes from 1, and first and last
    // index both the text and `run_of`. A last of textLength + 1 is allowed because the final mark
    // lies one past the stored text.
    if (record.format < 1 || record.format > counts.paragraphFormatCount || record.first < 1 ||
        record.last < record.first || record.last > uint32_t{view.textLength} + 1) {
      facts.problem = "paragraph record out of range";
      return;
    }
    // Style references are looked up by paragraph index, whereas the numbering below is looked up
    // by format number, so two paragraphs that share a format also share their list bytes.
    const uint16_t style =
        view.paraStyles != nullptr ? GetU16(view.paraStyles + kHostStyleRefSize * i) : 0;
    Fields fields = ParagraphFields(
        HostParagraphFormat::Read(view.paragraphFormats +
                                  HostParagraphFormat::kSize * (record.format - 1u)),
        style);
    if (view.paraNumbering != nullptr) {
      for (auto& field :
           ListFields(HostListBytes::Read(view.paraNumbering +
                                          HostParaNumberingExt::kSize * (record.format - 1u)),
                      view.names_collected()))
        fields.push_back(field);
    }
    facts.paragraphs.push_back(std::move(fields));
    // The range includes `last`. The position past the stored text has no unit to read and is
    // entered as 0: with a textLength of 5, a paragraph from 1 to 6 gives text[0] to text[4] and
    // then 0. Both vectors grow together, so unitRuns[k] belongs to text[k].
    for (uint32_t at = record.first; at <= record.last; ++at) {
      facts.text.push_back(at <= view.textLength ? view.text[at - 1] : 0);
      facts.unitRuns.push_back(run_of[at]);
    }
  }
  // Table records vary in length with their cells, so each head is read again to step to the next
  // record. With a count of 0 the pointer is never read.
  const auto tables = [&](const uint8_t* first, uint32_t count) {
    const uint8_t* record = first;
    for (uint32_t k = 0; k < count; ++k) {
      facts.tables.push_back(TableFields(record, view, offset));
      const HostTableRecordHead head = HostTableRecordHead::Read(record);
      record +=
          HostTableRecordHead::kSize + uint32_t{head.rows} * head.cells * HostTableCell::kSize;
    }
  };
  tables(view.tables, counts.tableCount);
  // Nested tables follow the block's outer ones in the same list, which fixes the order in which
  // CompareAll pairs them.
  tables(view.nestedTables, view.nestedTableCount);
  ReadObjects(view, facts);
}

StoryFacts ReadStory(const std::vector<uint8_t>& image) {
  StoryFacts facts;
  HostImageWalk walk(image);
  // The block count is the 16-bit value at byte 2 of the image. An image too short to hold it
  // gives 0 and leaves the verdict to the walk.
  const uint16_t blocks = image.size() >= 4 ? GetU16(image.data() + 2) : 0;
  uint16_t block = 0;
  // `block` is raised before it is compared, so it counts from 1 and equals `blocks` exactly at
  // the last one: with 3 blocks the calls pass false, false, true. ReadBlock needs this to decide
  // on the closing paragraph.
  std::string problem =
      walk.Blocks([&](const HostImageView& view) { ReadBlock(view, ++block == blocks, facts); },
                  HostImageView::kCollectNames);
  // The styles are read only when the walk over the blocks reported nothing. A problem that
  // ReadBlock found takes precedence over the walk's own.
  if (problem.empty()) problem = walk.Styles(facts.styles);
  if (facts.problem.empty()) facts.problem = problem;
  return facts;
}

// The fields in which record `b` differs from `a`, with an example.
void Compare(const Fields& a, const Fields& b, std::map<std::string, std::string>& differences) {
  // Fields are paired by index up to the longer list, and a missing one counts as "(none)". The
  // first example for a name is kept, so later records with the same difference add nothing.
  // Record `a` must have a first field, since its value opens the example, as in (Normal) "240"
  // became "0".
  for (size_t k = 0; k < std::max(a.size(), b.size()); ++k) {
    const std::string name = k < a.size() ? a[k].first : b[k].first;
    const std::string before = k < a.size() ? a[k].second : "(none)";
    const std::string after = k < b.size() ? b[k].second : "(none)";
    if (before != after && !differences.contains(name))
      differences[name] = "(" + a.front().second + ") \"" + before + "\" became \"" + after + "\"";
  }
}

void CompareAll(const char* count_name, const std::vector<Fields>& a, const std::vector<Fields>& b,
                std::map<std::string, std::string>& differences) {
  // With unequal counts an index no longer pairs the same records, and one lost paragraph would
  // make all later ones differ; only the counts are reported.
  if (a.size() != b.size()) {
    differences[count_name] = std::to_string(a.size()) + " became " + std::to_string(b.size());
    return;
  }
  for (size_t k = 0; k < a.size(); ++k) Compare(a[k], b[k], differences);
}

// What differs between the story and sheet of the first image and those
// of the second, by field name.
std::map<std::string, std::string> Differences(const StoryFacts& a, const StoryFacts& b) {
  std::map<std::string, std::string> differences;
  // Runs and objects are compared only when the texts are equal, because they are matched unit by
  // unit. Paragraphs, styles and tables are compared in either case.
  if (a.text != b.text) {
    size_t at = 0;
    while (at < a.text.size() && at < b.text.size() && a.text[at] == b.text[at]) ++at;
    // `at` is at most the length of either text, which substr accepts; when one text merely ends
    // sooner, its excerpt is empty.
    differences["text"] = "differs from unit " + std::to_string(at) + ": \"" +
                          Text(a.text.substr(at, 30)) + "\" became \"" +
                          Text(b.text.substr(at, 30)) + "\"";
  } else {
    // Pairs of runs already compared. A run of 500 units meets the same pair 500 times, and one
    // comparison is enough.
    std::set<std::pair<uint32_t, uint32_t>> compared;
    for (size_t k = 0; k < a.unitRuns.size(); ++k) {
      const uint32_t ra = a.unitRuns[k];
      const uint32_t rb = b.unitRuns[k];
      // Two units that both lack a run agree; only one-sided coverage is a difference. UINT32_MAX
      // must not get further, as it would be used as an index into `runs`.
      if (ra == UINT32_MAX || rb == UINT32_MAX) {
        if (ra != rb) differences["run.coverage"] = "a unit without a run";
        continue;
      }
      // Unit 1 is the anchor character of an inline object. Its run is compared apart and the
      // names get "object." in front, so "run.color" becomes "object.run.color", which the entry
      // "object.run." allows, while the same change in ordinary text still fails.
      if (a.text[k] == WTEXT('\x0001')) {
        std::map<std::string, std::string> object_run;
        Compare(a.runs[ra], b.runs[rb], object_run);
        for (const auto& [field, example] : object_run)
          differences.emplace("object." + field, example);
        continue;
      }
      if (compared.insert({ra, rb}).second) Compare(a.runs[ra], b.runs[rb], differences);
    }
    CompareAll("object.count", a.objects, b.objects, differences);
  }
  CompareAll("paragraph.count", a.paragraphs, b.paragraphs, differences);
  std::vector<Fields> styles_a;
  std::vector<Fields> styles_b;
  for (const SheetStyle& style : a.styles) styles_a.push_back(StyleFields(style));
  for (const SheetStyle& style : b.styles) styles_b.push_back(StyleFields(style));
  // Styles are paired by their place in the sheet, so a changed order shows as differences even if
  // every style survives.
  CompareAll("style.count", styles_a, styles_b, differences);
  CompareAll("table.count", a.tables, b.tables, differences);
  return differences;
}

TEST(RoundTripCorpusTest, TheSecondImageKeepsTheFirstsFormatsStylesListsAndTables) {
  if (!CorpusPresent()) GTEST_SKIP() << CorpusAbsentMessage();
  const std::vector<std::filesystem::path> documents = CorpusDocxPaths();
  // Guards against a corpus folder that is present but nearly empty, with which the loop would
  // pass without testing much.
  ASSERT_GT(documents.size(), 100u);
  size_t round_trips = 0, equal = 0;
  // ZRDOX_ROUND_TRIP_VERBOSE=1 prints each known difference met, with an
  // example.
  const bool verbose = std::getenv("ZRDOX_ROUND_TRIP_VERBOSE") != nullptr;
  std::map<std::string, size_t> known_counts;
  for (const std::filesystem::path& path : documents) {
    const std::string name = std::filesystem::relative(path, CorpusDir()).generic_string();
    SCOPED_TRACE(name);
    const ImportedImage first = ImportToImage(ReadFileBytes(path));
    // The documents that do not import are the text road test's concern.
    if (first.code != 0) continue;
    // Starts at a failing value, so an export that never sets the code is not taken for a success.
    // The ASSERT lines in this loop end the whole test at the first document that fails them.
    int16_t code = -1;
    const std::vector<uint8_t> package = ExportToPackage(first.bytes, &code);
    ASSERT_EQ(code, 0);
    for (const char* part : {"word/document.xml", "word/styles.xml", "word/numbering.xml"}) {
      EXPECT_EQ(SchemaOrderFaults(PartText(package, part)), std::vector<std::string>{}) << part;
    }
    const ImportedImage second = ImportToImage(package);
    ASSERT_EQ(second.code, 0);
    ++round_trips;
    const StoryFacts a = ReadStory(first.bytes);
    const StoryFacts b = ReadStory(second.bytes);
    ASSERT_EQ(a.problem, "");
    ASSERT_EQ(b.problem, "");
    // These documents have still passed the export, the schema order check, the second import and
    // the reading of both stories; only their field differences are left out. They count as round
    // trips but not as equal.
    const auto document = kKnownDocuments.find(name);
    if (document != kKnownDocuments.end()) {
      std::printf("  %s: %s\n", name.c_str(), document->second);
      continue;
    }
    bool same = true;
    // A set, so that a document counts once per entry however many fields match it:
    // "charstyle.font.height" and "charstyle.font.weight" together add one to "charstyle.font.".
    std::set<std::string> known_here;
    for (const auto& [field, example] : Differences(a, b)) {
      const char* known = KnownDifference(field);
      if (known != nullptr) {
        known_here.insert(known);
        if (verbose) std::printf("  %s: %s: %s\n", name.c_str(), field.c_str(), example.c_str());
        continue;
      }
      // Every unexplained difference is reported before the next document is read, so one run
      // shows them all.
      same = false;
      ADD_FAILURE() << field << ": " << example;
    }
    for (const std::string& known : known_here) ++known_counts[known];
    if (same) ++equal;
  }
  std::printf("round trip: %zu documents; %zu equal but for the known differences\n", round_trips,
              equal);
  // The lookup with at() cannot fail, because each name here came from a key that KnownDifference
  // returned. Entries that no document met are not printed.
  for (const auto& [field, count] : known_counts)
    std::printf("  %-32s %4zu documents: %s\n", field.c_str(), count, kKnownDifferences.at(field));
  // Documents that fail the first import are skipped silently, so this lower bound is what catches
  // an import that starts to reject most of the corpus.
  EXPECT_GT(round_trips, 100u);
}

}  // namespace
