// TableProbe: an import whose story builder holds a table tree the test
// drives: directly through the tree's operations, or by parsing table
// elements (a w:tbl, or a property element of the open table) into it.
#ifndef ZR_TESTS_IMPORT_TABLES_TABLE_PROBE_H_
#define ZR_TESTS_IMPORT_TABLES_TABLE_PROBE_H_

#include <cstdint>
#include <string>
#include <utility>

#include "import/import_probe.h"
#include "import/tables/table_builder.h"
#include "import/tables/table_state.h"

inline const std::string kWordNs =
    " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";

class TableProbe : public ImportProbe {
 public:
  TableProbe() {
    CreateCaptureObjects();
    m_xmlState.partPhase = PartPhase::SecondPass;
    // One font for the text of the cells.
    FontTableEntry font;
    font.SetFaceName(WTEXT("Plain"));
    m_fontState.fonts.push_back(font);
  }

  TableBuilder& tables() { return m_builder->m_tables; }
  HostImageBuilder& builder() { return *m_builder; }
  TableState& root() { return *m_builder->m_tables.m_root; }
  TableState& current() { return *m_builder->m_tables.m_current; }
  FormattingState& formatting() { return m_formattingState; }
  TableImportState& tableImport() { return m_tableState; }

  // Opens a table with one row and one cell at the current text position,
  // so that what is parsed next lands in (or under) that cell.
  void OpenOuterCell() {
    const uint32_t position = static_cast<uint32_t>(m_builder->TextLength());
    tables().BeginTable(position);
    current().BeginRow(position);
    current().BeginCell(position);
  }

  // Parses `xml` (one element, namespace added): a w:tbl as a table of the
  // tree, a property element for the current table.
  void Read(const std::string& element, const std::string& attributes,
            const std::string& children) {
    ParseText("<w:" + element + kWordNs + attributes + ">" + children + "</w:" + element + ">",
              AsHandler(&TableProbe::OnRoot));
  }

  // Reads a w:tbl in both passes, as a story is read: the first records its
  // outline, which the second adopts.
  void ReadTable(const std::string& children) {
    m_tableState.Reset();
    m_xmlState.partPhase = PartPhase::FirstPass;
    ParseText("<w:tbl" + kWordNs + ">" + children + "</w:tbl>",
              AsHandler(&TableProbe::OnFirstPassRoot));
    m_xmlState.partPhase = PartPhase::SecondPass;
    Read("tbl", "", children);
  }

  // Adds a table style with the given fields and returns its index.
  uint32_t AddTableStyle(const WideString& id, StyleRecord style) {
    style.styleId = id;
    style.type = StyleType::Table;
    m_styleState.styles.push_back(std::move(style));
    const uint32_t index = static_cast<uint32_t>(m_styleState.styles.size());
    m_styleState.styleIds.emplace(id, index);
    return index;
  }

  using CFImport::IsLastParagraphOfCell;

 private:
  void OnFirstPassRoot() {
    if (m_xmlState.context->elementId == kElementTbl) OnFirstPassTblStart();
  }

  void OnRoot() {
    switch (m_xmlState.context->elementId) {
      case kElementTbl:
        OnTblStart();
        return;
      case kElementTblPr:
        PushStartHandler(&TableProbe::OnTblPrChild);
        return;
      case kElementTblPrEx:
        PushStartHandler(&TableProbe::OnTblPrExChild);
        return;
      case kElementTrPr:
        PushStartHandler(&TableProbe::OnTrPrChild);
        return;
      case kElementTcPr:
        PushStartHandler(&TableProbe::OnTcPrChild);
        return;
      default:
        return;
    }
  }
};

#endif  // ZR_TESTS_IMPORT_TABLES_TABLE_PROBE_H_
