#include "import/tables/table_invariants.h"

#include <sstream>

namespace table_test {

namespace {

// Positions in text order, each inside 1..length + 1 (an object opened at
// the end of the text is anchored one past it).
template <typename Records, typename PositionOf>
void CheckPositions(std::ostringstream& out, const char* what, const Records& records,
                    int32_t length, PositionOf position_of) {
  int32_t previous = 0;
  for (size_t i = 0; i < records.size(); ++i) {
    const int32_t p = position_of(records[i]);
    if (p < 1 || p > length + 1) out << what << ' ' << i << " at " << p << " outside the text; ";
    if (p < previous) out << what << ' ' << i << " out of text order; ";
    previous = p;
  }
}

}  // namespace

std::string CheckBuilderInvariants(const HostImageBuilder& builder) {
  std::ostringstream out;
  const int32_t length = builder.TextLength();
  int32_t next = 1;
  for (size_t i = 0; i < builder.m_paragraphs.size(); ++i) {
    const ParagraphRecord& p = builder.m_paragraphs[i];
    if (p.first != next)
      out << "paragraph " << i << " starts at " << p.first << ", not " << next << "; ";
    if (p.last < p.first) out << "paragraph " << i << " ends before it starts; ";
    if (p.format == 0 || p.format > builder.m_paragraphFormats.size()) {
      out << "paragraph " << i << " names format " << p.format << "; ";
    }
    next = p.last + 1;
  }
  if (builder.m_lastParaEnd != next - 1) {
    out << "last paragraph end " << builder.m_lastParaEnd << ", paragraphs end at " << next - 1
        << "; ";
  }
  if (next - 1 > length) out << "paragraphs pass the text end " << length << "; ";
  next = 1;
  for (size_t i = 0; i < builder.m_charFormats.size(); ++i) {
    const CharFormatRun& run = builder.m_charFormats[i];
    if (run.start != next)
      out << "run " << i << " starts at " << run.start << ", not " << next << "; ";
    if (run.length < 0) out << "run " << i << " has length " << run.length << "; ";
    if (run.font == 0 || run.font > builder.m_fonts.size()) {
      out << "run " << i << " names font " << run.font << "; ";
    }
    next = run.start + run.length;
  }
  if (!builder.m_charFormats.empty() && next - 1 != length) {
    out << "runs end at " << next - 1 << ", the text at " << length << "; ";
  }
  CheckPositions(out, "picture", builder.m_pictures, length,
                 [](const PictureRecord& p) { return p.anchorPosition; });
  CheckPositions(out, "anchor", builder.m_anchors, length,
                 [](const ObjectAnchor& a) { return a.position; });
  return out.str();
}

}  // namespace table_test
