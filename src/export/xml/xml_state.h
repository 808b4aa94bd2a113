// ExportXmlState: what the export's XML writing keeps between part writers.
#ifndef ZR_EXPORT_XML_XML_STATE_H_
#define ZR_EXPORT_XML_XML_STATE_H_

#include "export/xml/number_stream.h"

struct ExportXmlState {
  // The stream part names, colours and charsets are formatted in.
  NumberStream numberStream;
};

#endif  // ZR_EXPORT_XML_XML_STATE_H_
