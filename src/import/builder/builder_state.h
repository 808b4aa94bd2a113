// BuilderState: what CFImport keeps of the result image: the host it is
// built for, the document record, the document-wide names, the main story's
// written blocks and the result block.
#ifndef ZR_IMPORT_BUILDER_BUILDER_STATE_H_
#define ZR_IMPORT_BUILDER_BUILDER_STATE_H_

#include <cstdint>
#include <vector>

#include "hostimage/host_document_record.h"
#include "hostimage/string_pool.h"
#include "import/builder/stream_block.h"
#include "runtime/memory/global_block.h"

struct BuilderState {
  // The host version the image is written for, and its feature bits.
  int32_t hostVersion = 0;
  uint32_t featureMask = 0;
  GlobalBlock result;
  // Block flags of the block being built: font names, character styles and
  // paragraph styles.
  uint16_t blockFlags = 0x19;
  HostDocumentRecord documentRecord;
  // The document-wide name pool that list texts and object names name.
  StringPool documentNames;
  // The main story's written blocks.
  std::vector<StreamBlock> mainBlocks;

  // For the next block: no paragraph numbering.
  void Reset() { blockFlags &= static_cast<uint16_t>(~0x4u); }
};

#endif  // ZR_IMPORT_BUILDER_BUILDER_STATE_H_
