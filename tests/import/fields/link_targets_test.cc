// The base location and the resolution of link targets: relative references
// merged, absolute ones re-rooted into the first location, file: URLs made
// local paths, and the targets that must not be re-rooted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/fields/field_probe.h"
#include "runtime/text/wide_string.h"

namespace {

// Makes the two import steps callable from the tests, so that locations can be set by hand and
// resolved without importing a body.
class LinkProbe : public FieldProbe {
 public:
  LinkProbe() : FieldProbe(PackageBuilder::MinimalDocument(), 0, nullptr) {}
  using CFImport::ComputeBaseLocation;
  using CFImport::ResolveLinkTarget;
};

// The inputs of the base location; an empty member counts as not given.
struct Locations {
  WideString first;
  WideString document;
  // Takes over as the base when the document location is not usable, as with "not a location".
  WideString hyperlinkBase;
  // A file path of which the folder counts: F:\in\doc.docx gives the base F:\in\.
  WideString third;
};

// The probe after ComputeBaseLocation over `where`.
void Prepare(LinkProbe& probe, const Locations& where) {
  probe.m_firstLocation = where.first;
  probe.m_documentLocation = where.document;
  probe.packageState().hyperlinkBase = where.hyperlinkBase;
  probe.m_thirdLocation = where.third;
  // Has to come after the four assignments, since it computes the base from them;
  // ResolveLinkTarget then works with that base.
  probe.ComputeBaseLocation();
}

// The target is taken by value because ResolveLinkTarget rewrites it in place. A new probe per
// call keeps one case's base out of the next.
WideString Resolve(const Locations& where, WideString target, uint32_t options = 0) {
  LinkProbe probe;
  Prepare(probe, where);
  const size_t length = probe.ResolveLinkTarget(target, options);
  // The returned length must agree with the rewritten string, which is checked here for the
  // callers of this helper.
  EXPECT_EQ(length, target.size());
  return target;
}

TEST(LinkTargetsTest, Resolution) {
  struct Case {
    Locations where;
    WideString target;
    WideString resolved;
  };
  const Locations drive{WTEXT(""), WTEXT("E:\\docs\\"), WTEXT(""), WTEXT("")};
  // A web base keeps forward slashes, query and fragment; "//other/x" takes just the scheme from
  // it.
  const Locations web{WTEXT(""), WTEXT("http://h/dir/"), WTEXT(""), WTEXT("")};
  const Locations none{};
  // Sets the first location, so this one drives the re-rooting cases. Segments are judged in
  // decoded form: "..%5cx" stands for "..\x", which would leave the folder, so the target stays
  // unchanged.
  const Locations out{WTEXT("D:\\out\\"), WTEXT(""), WTEXT(""), WTEXT("")};
  const Locations unc{WTEXT(""), WTEXT("\\\\srv\\share\\d\\"), WTEXT(""), WTEXT("")};
  for (const Case& c : std::vector<Case>{
           {drive, WTEXT("img/a.png"), WTEXT("E:\\docs\\img\\a.png")},
           {drive, WTEXT("../a.png"), WTEXT("E:\\a.png")},
           {drive, WTEXT("/top.doc"), WTEXT("E:\\top.doc")},
           {unc, WTEXT("x/y.doc"), WTEXT("\\\\srv\\share\\d\\x\\y.doc")},
           {web, WTEXT("page.htm#part"), WTEXT("http://h/dir/page.htm#part")},
           {web, WTEXT("a/../b.htm?q=1"), WTEXT("http://h/dir/b.htm?q=1")},
           {web, WTEXT("//other/x"), WTEXT("http://other/x")},
           {none, WTEXT("file:///E:/My%20Files/a.doc"), WTEXT("E:\\My Files\\a.doc")},
           {none, WTEXT("file://///server/share/a.doc"), WTEXT("\\\\server\\share\\a.doc")},
           // The path starts where the URL says, whatever precedes it.
           {none, WTEXT("file:/C:/x"), WTEXT("C:\\x")},
           {none, WTEXT("file://localhost/C:/x"), WTEXT("C:\\x")},
           {none, WTEXT("file:///C|/x"), WTEXT("C:\\x")},
           {out, WTEXT("mailto:a@b.c"), WTEXT("mailto:a@b.c")},
           {none, WTEXT("a/b.doc"), WTEXT("a\\b.doc")},
           {none, WTEXT("http://h/x/"), WTEXT("http://h/x/")},
           // Re-rooting keeps the last segment, with query and fragment.
           {out, WTEXT("http://h/dir/pic.png"), WTEXT("D:\\out\\pic.png")},
           {out, WTEXT("http://h/dir/p.htm#f"), WTEXT("D:\\out\\p.htm#f")},
           {out, WTEXT("E:\\x\\"), WTEXT("D:\\out\\")},
           {out, WTEXT("http://h"), WTEXT("D:\\out\\")},
           // A last segment that would leave the folder is kept as written.
           {out, WTEXT("http://h/a/.."), WTEXT("http://h/a/..")},
           {out, WTEXT("http://h/a/."), WTEXT("http://h/a/.")},
           {out, WTEXT("http://h/a/%2e%2e"), WTEXT("http://h/a/%2e%2e")},
           {out, WTEXT("http://h/a/..%5cx"), WTEXT("http://h/a/..%5cx")},
           {out, WTEXT("http://h/a/b%2f..%2f..%2fx"), WTEXT("http://h/a/b%2f..%2f..%2fx")},
       }) {
    SCOPED_TRACE(std::string(c.target.begin(), c.target.end()));
    EXPECT_EQ(Resolve(c.where, c.target), c.resolved);
  }
}

TEST(LinkTargetsTest, ReRootingIntoAFileUrlDecodesOnlyASafeTail) {
  // As the first location is a file: URL, the result is a local path and %20 in the tail turns
  // into a blank. Decoding "..%2f..%2fevil.exe" would give "../../evil.exe" and climb out of
  // D:\out\, so that target is kept as written.
  const Locations out{WTEXT("file:///D:/out/"), WTEXT(""), WTEXT(""), WTEXT("")};
  EXPECT_EQ(Resolve(out, WTEXT("http://h/a/my%20pic.png")), WTEXT("D:\\out\\my pic.png"));
  EXPECT_EQ(Resolve(out, WTEXT("http://h/a/..%2f..%2fevil.exe")),
            WTEXT("http://h/a/..%2f..%2fevil.exe"));
}

TEST(LinkTargetsTest, OptionsOfLinkedFiles) {
  const Locations none{};
  // The linked-file option cuts the fragment "#y" but leaves %20 alone; the other option decodes
  // %20 in a drive path.
  EXPECT_EQ(Resolve(none, WTEXT("C:\\a%20b.png#y"), kLinkOptionLinkedFile), WTEXT("C:\\a%20b.png"));
  EXPECT_EQ(Resolve(none, WTEXT("C:\\a%20b.png"), kLinkOptionDecodeDrivePath),
            WTEXT("C:\\a b.png"));
}

TEST(LinkTargetsTest, AnUnusableTargetIsEmptied) {
  LinkProbe probe;
  Prepare(probe, {});
  WideString target = WTEXT("\\\\?\\C:\\x");
  EXPECT_EQ(probe.ResolveLinkTarget(target, 0), 0u);
  EXPECT_TRUE(target.empty());
}

// The base location and what the document record stores of it.
TEST(LinkTargetsTest, BaseLocationFallbacks) {
  struct Case {
    Locations where;
    WideString stored;
    WideString relative;  // "x.htm" resolved against the base
  };
  for (const Case& c : std::vector<Case>{
           {{WTEXT(""), WTEXT("E:\\docs"), WTEXT("http://b/"), WTEXT("")},
            WTEXT("E:\\docs\\"),
            WTEXT("E:\\docs\\x.htm")},
           {{WTEXT(""), WTEXT("not a location"), WTEXT("http://b/base"), WTEXT("")},
            WTEXT("http://b/base/"),
            WTEXT("http://b/base/x.htm")},
           {{WTEXT(""), WTEXT(""), WTEXT(""), WTEXT("F:\\in\\doc.docx")},
            WTEXT("F:\\in\\"),
            WTEXT("F:\\in\\x.htm")},
           {{WTEXT(""), WTEXT("file:///E:/My%20Docs/"), WTEXT(""), WTEXT("")},
            WTEXT("E:\\My Docs\\"),
            WTEXT("file:///E:/My%20Docs/x.htm")},
           {{WTEXT(""), WTEXT("file://localhost/E:/d/"), WTEXT(""), WTEXT("")},
            WTEXT("E:\\d\\"),
            WTEXT("file://localhost/E:/d/x.htm")},
           {{WTEXT(""), WTEXT("rel/only"), WTEXT(""), WTEXT("")}, WTEXT(""), WTEXT("x.htm")},
       }) {
    SCOPED_TRACE(std::string(c.stored.begin(), c.stored.end()));
    LinkProbe probe;
    Prepare(probe, c.where);
    // The document record is filled by ComputeBaseLocation itself, so it can be read before a
    // target is resolved.
    EXPECT_EQ(probe.builderState().documentRecord.location(), c.stored);
    WideString target = WTEXT("x.htm");
    probe.ResolveLinkTarget(target, 0);
    EXPECT_EQ(target, c.relative);
  }
}

}  // namespace
