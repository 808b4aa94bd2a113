// Invariants of the document builder and its table tree that every edit
// must keep, for tests to check after each case.
#ifndef ZR_TESTS_IMPORT_TABLES_TABLE_INVARIANTS_H_
#define ZR_TESTS_IMPORT_TABLES_TABLE_INVARIANTS_H_

#include <string>

#include "import/builder/host_image_builder.h"

namespace table_test {

// Paragraphs contiguous from 1 and the last paragraph end on the last one;
// runs contiguous from 1 and, when there are any, ending at the text length;
// every format and font index naming a record; pictures and anchors in text
// order inside the text. An empty string when all hold, else what does not.
std::string CheckBuilderInvariants(const HostImageBuilder& builder);

}  // namespace table_test

#endif  // ZR_TESTS_IMPORT_TABLES_TABLE_INVARIANTS_H_
