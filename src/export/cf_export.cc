#include "cf_export.h"

CFExport::CFExport(const uint8_t* image, size_t image_size, const uint8_t* params, CFExport* parent)
    : m_image(image), m_imageSize(image_size), m_params(params) {
  if (image != nullptr && image_size >= HostImageHeader::kSize) {
    m_header = HostImageHeader::Read(image);
    m_hostVersion = m_header.version;
  }
  m_objectNames = parent != nullptr ? parent->m_objectNames : &m_ownObjectNames;
  m_objectNameNumber = parent != nullptr ? parent->m_objectNameNumber : &m_ownObjectNameNumber;
  InitDefaultTabs(kDefaultTabInterval);
  RestartStory();
}
