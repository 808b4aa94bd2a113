/*
 * Loads a block's section spans and hands them out as the caller's position reaches each start.
 * StartBlock resets the per-block state but keeps the break count, last section and continuation
 * flag, from which Advance tells a carried-over section from a new break.
 */
#include "export/story/section_span_cursor.h"

void SectionSpanCursor::StartBlock(const HostImageView* block, bool more_blocks,
                                   uint32_t closing_first, const HostImageView* look_ahead) {
  m_spans.clear();
  m_nextSpan = 0;
  m_nextSpanStart = 0;
  m_spanEnd = 0;
  m_moreBlocks = more_blocks;
  m_closingFirst = closing_first;
  m_lookAhead = look_ahead;
  if (block == nullptr) return;
  for (uint32_t k = 0; k < block->sectionSpanCount; ++k) {
    m_spans.push_back(
        HostSectionSpan::Read(block->sectionSpans + uint64_t{k} * HostSectionSpan::kSize));
  }
  if (!m_spans.empty()) m_nextSpanStart = m_spans.front().first;
}

bool SectionSpanCursor::Advance(uint32_t position) {
  if (m_nextSpanStart == 0 || position != m_nextSpanStart) return false;
  const HostSectionSpan span = m_spans[m_nextSpan++];
  m_spanEnd = span.last;
  m_nextSpanStart = m_nextSpan < m_spans.size() ? m_spans[m_nextSpan].first : 0;
  // A block that opens with the section already met continues it, unless m_continuation is set.
  const bool begins = span.section != m_lastSection || position > 1 || m_continuation;
  if (begins) {
    m_continuation = false;
    ++m_breaks;
  }
  m_lastSection = span.section;
  if (m_nextSpan == m_spans.size()) {
    // The section goes on in the next block when that block's first span
    // names it too.
    if (m_lookAhead != nullptr && m_lookAhead->sectionSpanCount != 0 &&
        HostSectionSpan::Read(m_lookAhead->sectionSpans).section == span.section) {
      m_spanEnd = 0;
    }
  } else if (m_moreBlocks && uint32_t{span.last} + 1 >= m_closingFirst) {
    // The next span starts in the closing paragraph, which is not written here, so its break is
    // counted in the next block.
    m_continuation = true;
  }
  return begins;
}
