// Placement of the anchored objects of a written block.
#include "import/cf_import.h"

// Stand-in for placing anchored objects: a block keeps none.
void CFImport::PlaceBlockAnchors(StreamBlock& block) { block.m_anchors.clear(); }
