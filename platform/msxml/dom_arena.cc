#include "msxml/dom_arena.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace zr::platform::msxml {

namespace {

// Bytes of a block, header included: below the size from which the C
// library maps memory afresh for each block, so that blocks are reused from
// document to document.
constexpr size_t kBlockBytes = 32 * 1024;
constexpr size_t kAlignment = 8;

constexpr size_t RoundUp(size_t bytes) { return (bytes + kAlignment - 1) & ~(kAlignment - 1); }

// Takes the first record off `*free_list`, or null when it is empty.
void* PopRecord(void** free_list) {
  void* record = *free_list;
  if (record != nullptr) std::memcpy(free_list, record, sizeof(void*));
  return record;
}

void PushRecord(void** free_list, void* record) {
  std::memcpy(record, free_list, sizeof(void*));
  *free_list = record;
}

}  // namespace

DomArena::~DomArena() {
  while (blocks_ != nullptr) {
    Block* next = blocks_->next;
    std::free(blocks_);
    blocks_ = next;
  }
}

void* DomArena::Allocate(size_t bytes) {
  if (bytes <= bytes_left_) {
    void* result = next_byte_;
    next_byte_ += bytes;
    bytes_left_ -= bytes;
    return result;
  }
  const size_t header = RoundUp(sizeof(Block));
  // A text too long for a block gets one of its own; the others go on
  // filling the newest block.
  const bool own_block = bytes > kBlockBytes - header;
  if (own_block && bytes > SIZE_MAX - header) return nullptr;
  auto* block = static_cast<Block*>(std::malloc(own_block ? header + bytes : kBlockBytes));
  if (block == nullptr) return nullptr;
  block->next = blocks_;
  blocks_ = block;
  unsigned char* start = reinterpret_cast<unsigned char*>(block) + header;
  if (!own_block) {
    next_byte_ = start + bytes;
    bytes_left_ = kBlockBytes - header - bytes;
  }
  return start;
}

xmlNodePtr DomArena::NewNode() {
  void* storage = PopRecord(&free_nodes_);
  if (storage == nullptr) storage = Allocate(RoundUp(sizeof(xmlNode)));
  if (storage == nullptr) return nullptr;
  // Field by field: the compiler makes a few wide stores of these, where
  // a whole-record fill would become a slow string instruction.
  auto* node = static_cast<xmlNodePtr>(storage);
  node->_private = nullptr;
  node->type = static_cast<xmlElementType>(0);
  node->name = nullptr;
  node->children = nullptr;
  node->last = nullptr;
  node->parent = nullptr;
  node->next = nullptr;
  node->prev = nullptr;
  node->doc = nullptr;
  node->ns = nullptr;
  node->content = nullptr;
  node->properties = nullptr;
  node->nsDef = nullptr;
  node->psvi = nullptr;
  node->line = 0;
  node->extra = 0;
  return node;
}

xmlAttrPtr DomArena::NewAttribute() {
  void* storage = PopRecord(&free_attributes_);
  if (storage == nullptr) storage = Allocate(RoundUp(sizeof(xmlAttr)));
  if (storage == nullptr) return nullptr;
  auto* attribute = static_cast<xmlAttrPtr>(storage);
  attribute->_private = nullptr;
  attribute->type = static_cast<xmlElementType>(0);
  attribute->name = nullptr;
  attribute->children = nullptr;
  attribute->last = nullptr;
  attribute->parent = nullptr;
  attribute->next = nullptr;
  attribute->prev = nullptr;
  attribute->doc = nullptr;
  attribute->ns = nullptr;
  attribute->atype = static_cast<xmlAttributeType>(0);
  attribute->psvi = nullptr;
  return attribute;
}

void DomArena::FreeNode(xmlNodePtr node) { PushRecord(&free_nodes_, node); }

void DomArena::FreeAttribute(xmlAttrPtr attribute) { PushRecord(&free_attributes_, attribute); }

xmlChar* DomArena::CopyText(std::string_view text) {
  if (text.size() > SIZE_MAX - kAlignment) return nullptr;
  auto* copy = static_cast<xmlChar*>(Allocate(RoundUp(text.size() + 1)));
  if (copy == nullptr) return nullptr;
  if (!text.empty()) std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = 0;
  return copy;
}

}  // namespace zr::platform::msxml
