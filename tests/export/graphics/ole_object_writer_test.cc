// Embedded objects on export: the preview and embedding parts made from the
// storage in an object's record, the VML that refers to them, the shape
// type each part defines once, and the placeholder box.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "export/export_fixture.h"
#include "export/graphics/export_objects.h"
#include "hostimage/host_object_data.h"
#include "runtime/filter_error.h"
#include "runtime/memory/shared_buffer.h"
#include "runtime/metafile.h"
#include "runtime/names/name_tables.h"
#include "support/ole_storage_support.h"
#include "support/zip_fixture.h"
#include "testing.h"

namespace {

// The class id of the packaged-file object.
constexpr CLSID kPackageClass = {
    0x0003000C, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// An ASCII text as bytes.
std::string Narrow(const WideString& text) { return std::string(text.begin(), text.end()); }

// The using-declarations in the public section open these members of CFExport to the tests, which
// can then run one step of an export at a time. Nothing is overridden, so each step runs the
// export's own code.
class OleProbe : public CFExport {
 public:
  using CFExport::AddOleParts;
  using CFExport::AddPart;
  using CFExport::AssignUniqueObjectName;
  using CFExport::CFExport;
  using CFExport::OpenInput;
  using CFExport::SaveOutput;
  using CFExport::WriteOleObject;

  // A reference to the export's own state rather than a copy: the tests list its parts and write
  // into its document part, and SaveOutput then saves what they wrote.
  ExportPackageState& package() { return m_package; }
  ExportObjectState& objects() { return m_objects; }
};

// A compound file holding a "Contents" stream and, unless `presentation`
// is empty, the presentation stream with those bytes.
Bytes Storage(const CLSID& clsid, const Bytes& presentation) {
  StorageTree tree{{"Contents", Bytes(700, 7)}};
  // The stream's name begins with the character 2. The hex escape ends before the O, which is no
  // hexadecimal digit.
  if (!presentation.empty()) tree["\x02OlePres000"] = presentation;
  return WriteStorage(tree, clsid);
}

// The record of the host's class around `storage`.
Bytes OleRecord(const Bytes& storage) {
  // The writer gets a bare pointer and no size, so the buffer must already have room for the head,
  // the storage and the tail.
  Bytes record(storage.size() + HostOleRecordHead::kSize + HostOleRecordHead::kTailSize);
  WriteHostOleRecord(record.data(), storage, 1, 96, 48);
  return record;
}

// An export with its package open, for objects to be added to.
struct OleExport {
  // The members are initialised in this order, and the order matters: input is made from image,
  // and output and size must exist before the probe takes their addresses.
  Bytes image = BuildImage(StoryImage({BuildBlock(Paragraphs({WTEXT("Body")}))}));
  HGLOBAL input = BlockOf(image);
  HGLOBAL output = nullptr;
  int32_t size = 0;
  // Held by pointer so that the destructor can end the export before it frees the input block.
  // With no file handle given, the saved package arrives in output.
  std::unique_ptr<OleProbe> probe =
      std::make_unique<OleProbe>(input, INVALID_HANDLE_VALUE, &output, nullptr, &size);
  ExportObjectList list;
  // The records added, which the embedding parts refer to in place.
  std::vector<std::unique_ptr<Bytes>> records;

  // The package and its document part must be there before an object can be added, so the input is
  // opened here and not in each test.
  OleExport() { probe->OpenInput(); }
  // The objects and the export go first, while the records their embedding parts refer to are
  // still alive; records itself is destroyed after this body. The input block is freed once the
  // export that reads it is gone.
  ~OleExport() {
    list.clear();
    probe.reset();
    // Still null when the test saved no package, and null again after Package has taken the block.
    if (output != nullptr) GlobalFree(output);
    GlobalFree(input);
  }

  // Adds an inline object of 2880 x 1440 twips named `name` whose record is
  // `record`; returns it.
  ExportOleObject* Add(const Bytes& bytes, const WideString& name) {
    // Each record gets a heap block of its own, so its address stays the same when the vector
    // grows. A plain vector of Bytes would move the records under the parts that refer to them.
    records.push_back(std::make_unique<Bytes>(bytes));
    const Bytes& record = *records.back();
    auto object = std::make_unique<ExportOleObject>();
    object->width = 2880;
    object->height = 1440;
    // The name is given to the export and the object keeps only the number it gets back. In the
    // markup that number is the ObjectID, 1 for the first object, and the name is the shape's id.
    object->objectNumber = probe->AssignUniqueObjectName(name);
    // Taken before the move below gives the object to AddOleParts. The pointer is good as long as
    // the object stays in the list, so until the destructor clears it.
    ExportOleObject* added = object.get();
    const uint32_t storage = HostOleStorageSize(record) != 0 ? HostOleStorageSize(record) : 0;
    // True is expected even for a storage that does not open, since the object is then listed
    // without parts. False is for a storage size the record cannot hold.
    EXPECT_TRUE(probe->AddOleParts(record, storage, std::move(object), list, false));
    return added;
  }

  // Compares the full part name with its leading slash, such as "/word/media/OLEImage0001.wmf".
  // The part found belongs to the package, so the pointer must not outlive the probe; null if
  // there is no such part.
  const OpcPart* Part(const std::string& name) const {
    for (const auto& part : probe->package().opc->parts()) {
      if (Narrow(part->name().m_text) == name) return part.get();
    }
    return nullptr;
  }
  // Gives a copy of the part's bytes. A missing part, one whose data cannot be had and an empty
  // one all come back as empty Bytes, so a test that must tell them apart asks Part as well.
  Bytes Data(const std::string& name) const {
    const OpcPart* part = Part(name);
    const uint8_t* data = nullptr;
    int32_t length = 0;
    if (part == nullptr || !part->GetData(&data, &length) || data == nullptr) return {};
    return Bytes(data, data + length);
  }

  // Writes the objects `write` adds under a paragraph of the document
  // part, saves the package and returns it.
  Bytes Package(const std::function<void(XmlWriterNode*)>& write) {
    // The root element is created here and the package saved below, so a test calls this once per
    // OleExport, after its other parts are finished.
    XmlWriterNode* root = probe->package().documentPart->GetRoot();
    // The fragments written below use the prefixes r, v, o and w10 without declaring them, so the
    // root has to.
    const NamespaceRecord namespaces[] = {kNamespaceTable[kNsRelationshipReferences],
                                          kNamespaceTable[kNsVml], kNamespaceTable[kNsVmlOffice],
                                          kNamespaceTable[kNsVmlWord]};
    const WCHAR* w = NamespacePrefix(kNsWordprocessingMain);
    root->CreateRootElement(kElementDocument, w, NamespaceUri(kNsWordprocessingMain), namespaces);
    write(root->AddChild(kElementBody, w)->AddChild(kElementP, w));
    // The root is closed before the save, so that the part is complete when the package is put
    // together.
    root->Finish(false);
    probe->SaveOutput();
    const Bytes package = TakeGlobalBytes(output);
    // The block has been taken over; without this the destructor would free it a second time.
    output = nullptr;
    return package;
  }
};

// The paragraph's content in a document part.
std::string ParagraphOf(const Bytes& package, const std::string& part) {
  const std::string xml = Compact(EntryText(package, part));
  const size_t open = xml.find("<w:p>");
  // Searched from the end, because the placeholder's text box holds a paragraph of its own, whose
  // closing tag comes first.
  const size_t close = xml.rfind("</w:p>");
  // The whole part is returned then, so the failed comparison shows what was written instead.
  if (open == std::string::npos || close == std::string::npos) return xml;
  // 5 is the length of the opening tag.
  return xml.substr(open + 5, close - open - 5);
}

// Adds one object with a known class and a metafile preview and one with neither, then checks
// names, bytes, content types and ids of the parts made for them.
TEST(AddOleParts, MakesNumberedPreviewAndEmbeddingPartsWithTheirIds) {
  const Bytes metafile = SmallMetafile();
  // The extents are in hundredths of a millimetre and agree with the size Add gives the object:
  // 2880 twips are 2 inches or 5080, 1440 twips are 2540.
  const Bytes first_storage =
      Storage(kPackageClass, PresentationStream(CF_METAFILEPICT, metafile, 5080, 2540));
  const Bytes second_storage = Storage(CLSID_NULL, {});
  OleExport exporter;
  const ExportOleObject* first = exporter.Add(OleRecord(first_storage), WTEXT("Object 1"));
  const ExportOleObject* second = exporter.Add(OleRecord(second_storage), WTEXT("Object 2"));
  ASSERT_EQ(exporter.list.size(), 2u);

  EXPECT_EQ(Narrow(first->previewUri.m_text), "/word/media/OLEImage0001.wmf");
  EXPECT_EQ(Narrow(first->embeddingUri.m_text), "/word/embeddings/OLEObject0001.bin");
  EXPECT_EQ(Narrow(second->embeddingUri.m_text), "/word/embeddings/OLEObject0002.bin");
  EXPECT_EQ(exporter.Data("/word/media/OLEImage0001.wmf"), metafile);
  // The part holds the storage alone, without the head and tail of the record around it.
  EXPECT_EQ(exporter.Data("/word/embeddings/OLEObject0001.bin"), first_storage);
  EXPECT_EQ(exporter.Part("/word/media/OLEImage0001.wmf")->content_type(), kContentTypeImageXWmf);
  EXPECT_EQ(exporter.Part("/word/embeddings/OLEObject0001.bin")->content_type(),
            kContentTypeOleObject);
  // The preview's id comes before the embedding's, each drawn anew.
  EXPECT_NE(first->Id(ExportOleObject::kPreviewId), 0);
  EXPECT_EQ(first->Id(ExportOleObject::kEmbeddingId), first->Id(ExportOleObject::kPreviewId) + 1);
  // The second object draws its own pair of ids after the first one's, so no id is shared between
  // objects.
  EXPECT_GT(second->Id(ExportOleObject::kPreviewId), first->Id(ExportOleObject::kEmbeddingId));
  // A known class gives its program id, an unknown one none.
  EXPECT_EQ(first->progId, WTEXT("Package"));
  EXPECT_EQ(second->progId, WTEXT(""));
}

// Runs the same object with four presentations and compares the preview part each one gets. A
// usable metafile is taken as it is, a bitmap is drawn into a metafile, and anything else gives
// the placeholder rectangle.
TEST(AddOleParts, ThePreviewFallsBackFromMetafileToBitmapToARectangle) {
  const Bytes metafile = SmallMetafile();
  SharedBuffer rectangle;
  // A twip is 2540/1440 = 254/144 hundredths of a millimetre, so the rectangle is 5080 x 2540. The
  // size must match the one Add sets, or the byte comparison below fails.
  MakePlaceholderMetafile(rectangle, MulDiv(2880, 254, 144), MulDiv(1440, 254, 144));
  const Bytes placeholder(rectangle.data, rectangle.data + rectangle.length);
  const struct {
    const char* name;
    Bytes presentation;
  } cases[] = {
      {"metafile", PresentationStream(CF_METAFILEPICT, metafile, 5080, 2540)},
      {"bitmap", PresentationStream(CF_DIB, SmallDib(), 53, 53)},
      {"none", {}},
      {"a presentation of another format", PresentationStream(CF_TEXT, Bytes(8, 1), 1, 1)},
  };
  // Filled in the order of the cases, which the indices below rely on.
  std::vector<Bytes> previews;
  for (const auto& c : cases) {
    // A fresh export for each case, so that the preview is image number 1 each time.
    OleExport exporter;
    exporter.Add(OleRecord(Storage(CLSID_NULL, c.presentation)), WTEXT("Object"));
    previews.push_back(exporter.Data("/word/media/OLEImage0001.wmf"));
  }
  EXPECT_EQ(previews[0], metafile);
  // The bitmap drawn into a metafile: a memory metafile's header, more than
  // the rectangle holds.
  ASSERT_GT(previews[1].size(), placeholder.size());
  // The low bytes of the first two 16-bit words: the type, 1 for a metafile in memory, and the
  // header's length of 9 words.
  EXPECT_EQ(previews[1][0], 1);
  EXPECT_EQ(previews[1][2], 9);
  EXPECT_EQ(previews[2], placeholder);
  EXPECT_EQ(previews[3], placeholder);
}

// A storage that cannot be opened is no error: the object is kept for the placeholder box. Only a
// storage size that does not fit the record is refused.
TEST(AddOleParts, AStorageThatDoesNotOpenLeavesTheObjectWithoutParts) {
  Bytes damaged = Storage(CLSID_NULL, {});
  // Only the storage's contents are damaged. The record built around it still states a correct
  // size, so the failure comes from opening the storage and not from the record's checks.
  for (size_t i = 0; i < 8; ++i) damaged[i] = 0;  // no compound-file signature
  OleExport exporter;
  // Counted beforehand, because the open package already has parts of its own.
  const size_t parts = exporter.probe->package().opc->parts().size();
  const ExportOleObject* object = exporter.Add(OleRecord(damaged), WTEXT("Object"));
  EXPECT_EQ(exporter.list.size(), 1u);
  // Id 0 means that no relationship was drawn; the object is then written as the grey box.
  EXPECT_EQ(object->Id(ExportOleObject::kEmbeddingId), 0);
  EXPECT_EQ(exporter.probe->package().opc->parts().size(), parts);
  // Nothing to copy: no storage, or one that passes the data.
  auto unused = std::make_unique<ExportOleObject>();
  const Bytes record = OleRecord(damaged);
  EXPECT_FALSE(exporter.probe->AddOleParts(record, 0, std::move(unused), exporter.list, false));
  // The record's whole size cannot be the storage's, as the head in front of it takes some of
  // those bytes.
  EXPECT_FALSE(exporter.probe->AddOleParts(record, static_cast<uint32_t>(record.size()),
                                           std::make_unique<ExportOleObject>(), exporter.list,
                                           false));
}

// Makes the first allocation of AddOleParts fail, then the second and so on, and expects code 3
// each time. The loop ends at the first n the call does not reach, where it must succeed.
TEST(AddOleParts, OutOfMemoryAtAnyStepGivesThree) {
  const Bytes record = OleRecord(
      Storage(kPackageClass, PresentationStream(CF_METAFILEPICT, SmallMetafile(), 50, 50)));
  bool completed = false;
  for (long n = 1; n < 400 && !completed; ++n) {
    // The export and the object are made before the failure is armed, so that only allocations
    // made inside the guarded call are counted.
    OleExport exporter;
    auto object = std::make_unique<ExportOleObject>();
    const int32_t code = RunAndMapExceptions([&] {
      ZrTestFailNthAllocation(n);
      exporter.probe->AddOleParts(record, HostOleStorageSize(record), std::move(object),
                                  exporter.list, false);
    });
    // A failure still pending means the call made fewer than n allocations and ran to its end.
    completed = ZrTestAllocationFailurePending() != FALSE;
    // Disarmed before the checks and the destructors run, since they may allocate too.
    ZrTestFailNthAllocation(0);
    if (!completed) {
      EXPECT_EQ(code, 3) << "allocation " << n;
    } else {
      EXPECT_EQ(code, 0);
    }
  }
  // Fails if the loop stopped at its limit, when some later allocation would be untested.
  EXPECT_TRUE(completed);
}

// Writes the same record twice into one paragraph, first inline and then anchored, and compares
// the full markup. The shape type stands before the first shape only, and both shapes refer to it.
TEST(WriteOleObject, WritesTheShapeTypeOnceAndTheObjectsWithTheirRelationships) {
  const Bytes record = OleRecord(
      Storage(kPackageClass, PresentationStream(CF_METAFILEPICT, SmallMetafile(), 50, 50)));
  OleExport exporter;
  const ExportOleObject* first = exporter.Add(record, WTEXT("Object 1"));
  ExportOleObject* second = exporter.Add(record, WTEXT("Object 2"));
  // An anchored object is written in a w:pict with an absolute position, an inline one in a
  // w:object with its original size.
  second->anchored = true;
  // Kind 2 comes out as the topAndBottom wrap.
  second->wrapKind = 2;
  // The margin is x plus the left wrap distance: 100 + 20 = 120 twips, at 20 to the point 6pt. The
  // distance alone is written in EMU, 20 x 635 = 12700.
  second->x = 100;
  second->wrapLeft = 20;
  // Half of 2880 twips is 1440, so the width is 72pt. The height is not scaled and is 72pt as
  // well.
  second->scaleX = 50;
  const Bytes package = exporter.Package([&](XmlWriterNode* paragraph) {
    ASSERT_TRUE(exporter.probe->WriteOleObject(paragraph, first));
    ASSERT_TRUE(exporter.probe->WriteOleObject(paragraph, second));
  });
  const int base = first->Id(ExportOleObject::kPreviewId);
  // Ids are rewritten relative to the first preview's, so the expectation does not depend on how
  // many the export drew earlier: +0 and +1 belong to the first object, +2 and +3 to the second.
  const std::string xml = RelativeIds(ParagraphOf(package, "word/document.xml"), base);
  std::string formulas;
  // The formulas refer to one another by position, @0 being the first, and so does the shape
  // type's path. Their order is therefore part of what is expected.
  for (const char* eqn : {"if lineDrawn pixelLineWidth 0", "sum @0 1 0", "sum 0 0 @1",
                          "prod @2 1 2", "prod @3 21600 pixelWidth", "prod @3 21600 pixelHeight",
                          "sum @0 0 1", "prod @6 1 2", "prod @7 21600 pixelWidth", "sum @8 21600 0",
                          "prod @7 21600 pixelHeight", "sum @10 21600 0"}) {
    formulas += std::string("<v:f eqn=\"") + eqn + "\"/>";
  }
  EXPECT_EQ(
      xml,
      "<w:r><w:object w:dxaOrig=\"2880\" w:dyaOrig=\"1440\">"
      "<v:shapetype id=\"_x0000_t75\" coordsize=\"21600,21600\" o:spt=\"75\" "
      "o:preferrelative=\"t\" path=\"m@4@5l@4@11@9@11@9@5xe\" filled=\"f\" stroked=\"f\">"
      "<v:stroke joinstyle=\"miter\"/><v:formulas>" +
          formulas +
          "</v:formulas><v:path o:extrusionok=\"f\" gradientshapeok=\"t\" "
          "o:connecttype=\"rect\"/><o:lock v:ext=\"edit\" aspectratio=\"t\"/></v:shapetype>"
          "<v:shape id=\"Object 1\" type=\"#_x0000_t75\" style=\"width:144pt;height:72pt;\" "
          "o:ole=\"\" o:allowoverlap=\"f\"><v:imagedata r:id=\"rId+0\" o:title=\"\"/></v:shape>"
          "<o:OLEObject Type=\"Embed\" ProgID=\"Package\" ShapeID=\"Object 1\" "
          "DrawAspect=\"Content\" ObjectID=\"1\" r:id=\"rId+1\"/></w:object></w:r>"
          "<w:r><w:pict><v:shape id=\"Object 2\" type=\"#_x0000_t75\" "
          "style=\"width:72pt;height:72pt;position:absolute;margin-left:6pt;margin-top:0pt;"
          "z-index:1000001;mso-wrap-distance-left:12700;\"><v:imagedata r:id=\"rId+2\" "
          "o:title=\"\"/><w10:wrap type=\"topAndBottom\"/></v:shape>"
          "<o:OLEObject Type=\"Embed\" ProgID=\"Package\" ShapeID=\"Object 2\" "
          "DrawAspect=\"Content\" ObjectID=\"2\" r:id=\"rId+3\"/></w:pict></w:r>");
  const std::string rels =
      RelativeIds(Compact(EntryText(package, "word/_rels/document.xml.rels")), base);
  // The target is relative to the folder of the document part, so "/word" is missing from it.
  EXPECT_NE(rels.find("Id=\"rId+0\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
                      "2006/relationships/image\" Target=\"media/OLEImage0001.wmf\""),
            std::string::npos)
      << rels;
  EXPECT_NE(rels.find("Id=\"rId+1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
                      "2006/relationships/oleObject\" Target=\"embeddings/OLEObject0001.bin\""),
            std::string::npos)
      << rels;
}

// One object goes into a footer and one into the body of the same package. A part can use neither
// a shape type nor a relationship of another part, so each must have its own.
TEST(WriteOleObject, EachPartDefinesTheShapeTypeItUsesAndHoldsTheRelationships) {
  const Bytes record = OleRecord(Storage(CLSID_NULL, {}));
  OleExport exporter;
  const ExportOleObject* in_footer = exporter.Add(record, WTEXT("Footer object"));
  const ExportOleObject* in_body = exporter.Add(record, WTEXT("Body object"));
  XmlWriterNode* footer =
      exporter.probe->AddPart(WTEXT("/word/footer0001.xml"), kContentTypeFooter);
  ASSERT_NE(footer, nullptr);
  const WCHAR* w = NamespacePrefix(kNsWordprocessingMain);
  const NamespaceRecord namespaces[] = {kNamespaceTable[kNsRelationshipReferences],
                                        kNamespaceTable[kNsVml], kNamespaceTable[kNsVmlOffice],
                                        kNamespaceTable[kNsVmlWord]};
  // The footer's root declares the same prefixes as the document's, because the object's markup is
  // the same in both.
  footer->CreateRootElement(kElementFtr, w, NamespaceUri(kNsWordprocessingMain), namespaces);
  ASSERT_TRUE(exporter.probe->WriteOleObject(footer->AddChild(kElementP, w), in_footer));
  // Finished before Package saves, as the footer is part of that package.
  footer->Finish(false);
  const Bytes package = exporter.Package([&](XmlWriterNode* paragraph) {
    ASSERT_TRUE(exporter.probe->WriteOleObject(paragraph, in_body));
  });
  const std::string footer_xml = Compact(EntryText(package, "word/footer0001.xml"));
  const std::string body_xml = Compact(EntryText(package, "word/document.xml"));
  // The footer is written first, so a shape type defined once per package would be missing from
  // the body.
  EXPECT_NE(footer_xml.find("<v:shapetype id=\"_x0000_t75\""), std::string::npos);
  EXPECT_NE(body_xml.find("<v:shapetype id=\"_x0000_t75\""), std::string::npos);
  const std::string footer_rels = Compact(EntryText(package, "word/_rels/footer0001.xml.rels"));
  EXPECT_NE(footer_rels.find("Target=\"embeddings/OLEObject0001.bin\""), std::string::npos);
  EXPECT_NE(footer_rels.find("Target=\"media/OLEImage0001.wmf\""), std::string::npos);
  const std::string body_rels = Compact(EntryText(package, "word/_rels/document.xml.rels"));
  // The footer's object must leave nothing in the document's relationships.
  EXPECT_EQ(body_rels.find("OLEObject0001.bin"), std::string::npos);
  EXPECT_NE(body_rels.find("Target=\"embeddings/OLEObject0002.bin\""), std::string::npos);
}

// The object does not pass through AddOleParts, so it has no embedding id. This is also how an
// object with a damaged storage is written.
TEST(WriteOleObject, AnObjectWithoutEmbeddingIsAGreyBox) {
  OleExport exporter;
  auto object = std::make_unique<ExportOleObject>();
  object->width = 2880;
  object->height = 1440;
  const Bytes package = exporter.Package([&](XmlWriterNode* paragraph) {
    ASSERT_TRUE(exporter.probe->WriteOleObject(paragraph, object.get()));
  });
  // 2880 x 1440 twips are 144pt x 72pt. The text size is in half-points, so 16 is 8pt.
  EXPECT_EQ(ParagraphOf(package, "word/document.xml"),
            "<w:r><w:pict><v:shape id=\"\" coordsize=\"21600,21600\" o:spt=\"202\" "
            "path=\"m,l,21600r21600,l21600,xe\" fillcolor=\"#CCCCCC\" stroked=\"f\" "
            "strokeweight=\"0\" style=\"width:144pt;height:72pt;"
            "mso-position-horizontal-relative:char;mso-position-vertical-relative:line;\">"
            "<v:stroke joinstyle=\"miter\"/><v:path gradientshapeok=\"t\" o:connecttype=\"rect\"/>"
            "<v:textbox inset=\"5pt,5pt,5pt,5pt\"><w:txbxContent><w:p><w:r><w:rPr>"
            "<w:sz w:val=\"16\"/></w:rPr><w:t>Problem with OLE-object</w:t></w:r></w:p>"
            "</w:txbxContent></v:textbox><w10:wrap type=\"none\"/><w10:anchorlock/></v:shape>"
            "</w:pict></w:r>");
  // Without a parent node there is nowhere to write, and the call reports false.
  EXPECT_FALSE(exporter.probe->WriteOleObject(nullptr, object.get()));
}

}  // namespace

namespace {

// The body of the export of an image whose paragraph holds an inline OLE
// object of 2880 x 1440 twips with the record `record`.
std::string BodyWithObject(const Bytes& record, Bytes* package = nullptr) {
  // The character 1 is the anchor of the inline object. The first text must be a WideString,
  // because adding a character to a bare literal would move a pointer instead.
  TestBlock block = Paragraphs({WideString(WTEXT("A")) + WCHAR{1} + WTEXT("B")});
  block.inlineObjects = {
      TestInlineObject{.type = 0x8001, .width = 2880, .height = 1440, .data = record}};
  const ExportOutcome outcome = ExportToBlock(BuildImage(StoryImage({BuildBlock(block)})));
  // The code takes the place of the XML, so a search for expected markup fails and the message
  // shows why.
  if (outcome.code != 0) return "code " + std::to_string(outcome.code);
  if (package != nullptr) *package = outcome.package;
  return Compact(EntryText(outcome.package, "word/document.xml"));
}

// Runs records through the whole export. A good one must arrive with both parts and unchanged
// storage bytes; the damaged ones must still give a document, with the placeholder in the object's
// place.
TEST(OleObjectsInDocuments, AnObjectIsWrittenWithItsPartsAndDamagedOnesAsThePlaceholder) {
  const Bytes storage =
      Storage(kPackageClass, PresentationStream(CF_METAFILEPICT, SmallMetafile(), 50, 50));
  Bytes package;
  const std::string good = BodyWithObject(OleRecord(storage), &package);
  EXPECT_NE(good.find("<o:OLEObject Type=\"Embed\" ProgID=\"Package\""), std::string::npos) << good;
  const std::map<std::string, std::string> entries = PackageEntries(package);
  ASSERT_TRUE(entries.contains("word/embeddings/OLEObject0001.bin"));
  EXPECT_EQ(entries.at("word/embeddings/OLEObject0001.bin"),
            std::string(storage.begin(), storage.end()));
  EXPECT_TRUE(entries.contains("word/media/OLEImage0001.wmf"));

  Bytes other_class = OleRecord(storage);
  // One changed letter in the class name is enough for the record not to be taken as the host's.
  other_class[HostOleRecordHead::kClassNameOffset] = 'X';
  // Here the record's head is right and only the storage inside is no compound file.
  Bytes not_a_storage = OleRecord(Bytes(1024, 0x5A));
  Bytes storage_past_data = OleRecord(storage);
  // States one byte more than there is, so the sizes in the record no longer agree.
  PokeLe32(storage_past_data, HostOleRecordHead::kStorageSizeOffset,
           static_cast<uint32_t>(storage.size() + 1));
  const struct {
    const char* name;
    Bytes record;
  } cases[] = {
      {"a record of another class", other_class},
      {"a storage that is no compound file", not_a_storage},
      {"a storage count past the data", storage_past_data},
      {"no record at all", Bytes(10, 0)},
  };
  for (const auto& c : cases) {
    const std::string body = BodyWithObject(c.record);
    EXPECT_NE(body.find("<w:sz w:val=\"16\"/></w:rPr><w:t>Problem with OLE-object</w:t>"),
              std::string::npos)
        << c.name << ": " << body;
    // Finds no embedding markup and no embedding part name. The placeholder's own text is spelled
    // "OLE-object" and does not match.
    EXPECT_EQ(body.find("OLEObject"), std::string::npos) << c.name;
  }
}

}  // namespace
