// The namespaces the import knows, sorted by namespace name; a NamespaceId is
// a position in kNamespaceTable. Each prefix member points into
// kNamespacePrefixes.
#include "runtime/names/name_tables.h"

// clang-format off
extern constexpr const WCHAR* kNamespacePrefixes[] = {
    /*  0 */ WTEXT("a"), WTEXT("cp"), WTEXT("dc"), WTEXT("dcmitype"), WTEXT("dcterms"), WTEXT("o"),
    /*  6 */ WTEXT("pic"), WTEXT("r"), WTEXT("s"), WTEXT("v"), WTEXT("vt"), WTEXT("w"),
    /* 12 */ WTEXT("w10"), WTEXT("wp"), WTEXT("xml"), WTEXT("xsi"),
};

const NamespaceRecord kNamespaceTable[] = {
    /*  0 */ {WTEXT("http://purl.org/dc/dcmitype/"), kNamespacePrefixes[3]},
    /*  1 */ {WTEXT("http://purl.org/dc/elements/1.1/"), kNamespacePrefixes[2]},
    /*  2 */ {WTEXT("http://purl.org/dc/terms/"), kNamespacePrefixes[4]},
    /*  3 */ {WTEXT("http://schemas.openxmlformats.org/drawingml/2006/main"), kNamespacePrefixes[0]},
    /*  4 */ {WTEXT("http://schemas.openxmlformats.org/drawingml/2006/picture"), kNamespacePrefixes[6]},
    /*  5 */ {WTEXT("http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"), kNamespacePrefixes[13]},
    /*  6 */ {WTEXT("http://schemas.openxmlformats.org/markup-compatibility/2006"), nullptr},
    /*  7 */ {WTEXT("http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes"), kNamespacePrefixes[10]},
    /*  8 */ {WTEXT("http://schemas.openxmlformats.org/officeDocument/2006/extended-properties"), nullptr},
    /*  9 */ {WTEXT("http://schemas.openxmlformats.org/officeDocument/2006/math"), nullptr},
    /* 10 */ {WTEXT("http://schemas.openxmlformats.org/officeDocument/2006/relationships"), kNamespacePrefixes[7]},
    /* 11 */ {WTEXT("http://schemas.openxmlformats.org/officeDocument/2006/sharedTypes"), kNamespacePrefixes[8]},
    /* 12 */ {WTEXT("http://schemas.openxmlformats.org/package/2006/content-types"), nullptr},
    /* 13 */ {WTEXT("http://schemas.openxmlformats.org/package/2006/digital-signature"), nullptr},
    /* 14 */ {WTEXT("http://schemas.openxmlformats.org/package/2006/metadata/core-properties"), kNamespacePrefixes[1]},
    /* 15 */ {WTEXT("http://schemas.openxmlformats.org/package/2006/relationships"), nullptr},
    /* 16 */ {WTEXT("http://schemas.openxmlformats.org/schemaLibrary/2006/main"), nullptr},
    /* 17 */ {WTEXT("http://schemas.openxmlformats.org/wordprocessingml/2006/main"), kNamespacePrefixes[11]},
    /* 18 */ {WTEXT("http://www.w3.org/2000/xmlns/"), nullptr},
    /* 19 */ {WTEXT("http://www.w3.org/2001/XMLSchema-instance"), kNamespacePrefixes[15]},
    /* 20 */ {WTEXT("http://www.w3.org/XML/1998/namespace"), kNamespacePrefixes[14]},
    /* 21 */ {WTEXT("urn:schemas-microsoft-com:office:excel"), nullptr},
    /* 22 */ {WTEXT("urn:schemas-microsoft-com:office:office"), kNamespacePrefixes[5]},
    /* 23 */ {WTEXT("urn:schemas-microsoft-com:office:powerpoint"), nullptr},
    /* 24 */ {WTEXT("urn:schemas-microsoft-com:office:word"), kNamespacePrefixes[12]},
    /* 25 */ {WTEXT("urn:schemas-microsoft-com:vml"), kNamespacePrefixes[9]},
};
// clang-format on
