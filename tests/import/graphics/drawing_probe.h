// DrawingProbe: an import over a small package with pictures, read up to the
// assembly of the result (so that the drawing lists and the main story's
// blocks can be inspected), or run whole.
#ifndef ZR_TESTS_IMPORT_GRAPHICS_DRAWING_PROBE_H_
#define ZR_TESTS_IMPORT_GRAPHICS_DRAWING_PROBE_H_

#include <string>
#include <utility>
#include <vector>

#include "import/story/story_probe.h"

namespace drawing_text {

inline constexpr const char* kNamespaces =
    " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\""
    " xmlns:v=\"urn:schemas-microsoft-com:vml\""
    " xmlns:o=\"urn:schemas-microsoft-com:office:office\""
    " xmlns:w10=\"urn:schemas-microsoft-com:office:word\"";

// The a:graphic of a picture whose blip names `blip_attributes`.
inline std::string PictureGraphic(const std::string& blip_attributes,
                                  const std::string& nv_extra = "") {
  return "<a:graphic><a:graphicData "
         "uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic>"
         "<pic:nvPicPr><pic:cNvPr id=\"1\" name=\"p\"/><pic:cNvPicPr>" +
         nv_extra + "</pic:cNvPicPr></pic:nvPicPr><pic:blipFill><a:blip " + blip_attributes +
         "/></pic:blipFill><pic:spPr/></pic:pic></a:graphicData></a:graphic>";
}

// A paragraph holding one w:drawing with `drawing` inside.
inline std::string DrawingParagraph(const std::string& drawing) {
  return "<w:p><w:r><w:drawing>" + drawing + "</w:drawing></w:r></w:p>";
}

}  // namespace drawing_text

// A part and its relationship from the main document.
struct PicturePart {
  std::string name;  // without leading "/", below "word/"
  std::string contentType;
  std::string bytes;
};

class DrawingProbe : public StoryProbe {
 public:
  using CFImport::m_builderState;
  using CFImport::m_drawingState;
  using CFImport::m_fieldState;
  using StoryProbe::StoryProbe;

  // A package whose body is `body` (the drawing namespaces bound), with the
  // main part's relationships `relationships` and the parts `parts`.
  static PackageBuilder Package(const std::string& body,
                                const std::vector<RelationshipSpec>& relationships = {},
                                const std::vector<PicturePart>& parts = {}) {
    std::string document = DocumentXml(body);
    const size_t at = document.find("<w:document") + std::string("<w:document").size();
    document.insert(at, drawing_text::kNamespaces);
    PackageBuilder builder = PackageBuilder::MinimalDocument();
    builder.Set("word/document.xml", document);
    if (!relationships.empty())
      builder.Set("word/_rels/document.xml.rels", RelationshipsXml(relationships));
    for (const PicturePart& part : parts) {
      builder.Set("word/" + part.name, part.bytes);
      builder.AddOverride("/word/" + part.name, part.contentType);
    }
    return builder;
  }

  // The steps of Run before the result is assembled; the CFError code.
  int32_t ReadStories() {
    return CodeOf([this] {
      OpenDocument();
      ReadMainDocument(PartPhase::FirstPass);
      ReadFontTable();
      ReadStyles();
      ReadMainDocument(PartPhase::SecondPass);
      ReadHeadersFooters();
    });
  }

  // The anchors of the main story's blocks, in block order.
  std::vector<ObjectAnchor> MainAnchors() const {
    std::vector<ObjectAnchor> anchors;
    for (const StreamBlock& block : m_builderState.mainBlocks)
      anchors.insert(anchors.end(), block.m_anchors.begin(), block.m_anchors.end());
    return anchors;
  }
};

// A relationship of type `type` ("image", "hyperlink", ...) to `target`.
inline RelationshipSpec Relationship(const std::string& id, const std::string& type,
                                     const std::string& target, const std::string& mode = "") {
  return {id, std::string(package_text::kRelationshipTypeBase) + type, target, mode};
}

#endif  // ZR_TESTS_IMPORT_GRAPHICS_DRAWING_PROBE_H_
