// The drawing objects of the image, collected into export records with
// their media parts before any story is written.
#include "export/cf_export.h"

void CFExport::CollectObjects() {}

void CFExport::CollectStoryObjects(const HostImageView& /*view*/, ExportObjectList& /*list*/,
                                   int32_t /*section*/, int32_t /*slot*/, bool /*anchored*/,
                                   bool /*in_frame*/) {}

bool CFExport::CollectPicture(ExportPicture& /*picture*/, std::span<const uint8_t> /*data*/) {
  return false;
}

void CFExport::CollectFrame(ExportFrame& /*frame*/, std::span<const uint8_t> /*data*/) {}

bool CFExport::WriteNextObject(XmlWriterNode* /*node*/, ExportStoryList /*list*/,
                               bool /*anchored*/) {
  return false;
}

const ExportObject* CFExport::PeekAnchoredObject(ExportStoryList /*list*/) const { return nullptr; }

void CFExport::AdvanceObjectCursor(ExportStoryList /*list*/) {}

void CFExport::FreeObjects() {}

int32_t& CFExport::PictureZIndex() {
  return m_parent != nullptr ? m_parent->PictureZIndex() : m_objects.pictureZIndex;
}

int32_t& CFExport::FrameZIndex() {
  return m_parent != nullptr ? m_parent->FrameZIndex() : m_objects.frameZIndex;
}

uint32_t& CFExport::ImageCounter() {
  return m_parent != nullptr ? m_parent->ImageCounter() : m_objects.imageCounter;
}

uint32_t& CFExport::OleCounter() {
  return m_parent != nullptr ? m_parent->OleCounter() : m_objects.oleCounter;
}
