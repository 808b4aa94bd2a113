// RelationshipIdOwner: the base of every record that holds relationship ids (a
// relationship has one; an embedded object two: preview image and
// embedding), with the process-wide counter the ids are drawn from.
#ifndef ZR_EXPORT_PACKAGE_RELATIONSHIP_ID_OWNER_H_
#define ZR_EXPORT_PACKAGE_RELATIONSHIP_ID_OWNER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/text/wide_string.h"

class RelationshipIdOwner {
 public:
  // The id at `index`; throws CFError 9 (Internal) for an index outside
  // the list.
  int32_t Id(int32_t index) const;
  // FormatRelationshipId of the id at `index` ("rId00007"); throws CFError 9
  // for an index outside the list.
  WideString IdText(int32_t index) const;
  // Sizes the list to `count` zero ids; throws CFError 9 when it comes out
  // another size, std::bad_alloc when memory runs out.
  void SetIdCount(size_t count);

  std::vector<int32_t> m_ids;

 protected:
  RelationshipIdOwner() = default;
  ~RelationshipIdOwner() = default;
};

// The next value of the process-wide relationship-id counter: 0 when the
// library is loaded, incremented before use, never reset and never given
// back, so the first id of the process is 1 and a second export continues
// where the first stopped. Process-wide by design, so shared by every
// thread that exports: the counter is atomic, and each call draws an id no
// other call draws. Throws CFError 9 when the 32-bit counter would overflow.
int32_t NextRelationshipId();

#endif  // ZR_EXPORT_PACKAGE_RELATIONSHIP_ID_OWNER_H_
