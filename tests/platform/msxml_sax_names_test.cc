// The names the SAX reader reports stay intact for a whole parse: many
// distinct names in several namespaces, names longer than the blocks they
// are kept in, and a second parse on the same reader.
#include <gtest/gtest.h>

#include <string>

#include "platform/msxml_test_support.h"

namespace {

using msxml_test::NewReader;
using msxml_test::ParseBytes;
using msxml_test::RecordingHandler;
using msxml_test::Ref;

TEST(MsxmlSaxNamesTest, ManyAndLongNamesAreReportedWholeOnEveryParse) {
  // Each child repeats a name of an earlier one, so that names found again
  // must still read right when hundreds were added after them.
  const std::string long_name(5000, 'n');
  std::string document = "<r xmlns='urn:d' xmlns:a='urn:a' xmlns:b='urn:b'>";
  std::string expected =
      "startDocument\nstart {urn:d}r r [xmlns{http://www.w3.org/2000/xmlns/}=\"urn:d\" "
      "xmlns:a{http://www.w3.org/2000/xmlns/}=\"urn:a\" "
      "xmlns:b{http://www.w3.org/2000/xmlns/}=\"urn:b\"]\n";
  const auto element = [&](const std::string& prefix, const std::string& uri,
                           const std::string& local, const std::string& attribute) {
    const std::string qname = prefix.empty() ? local : prefix + ":" + local;
    document += "<" + qname + " b:" + attribute + "='v'/>";
    expected += "start {" + uri + "}" + local + " " + qname + " [b:" + attribute + "{urn:b}" +
                attribute + "=\"v\"]\nend {" + uri + "}" + local + " " + qname + "\n";
  };
  for (int i = 0; i < 600; ++i) {
    const std::string n = std::to_string(i);
    element(i % 3 == 0 ? "" : (i % 3 == 1 ? "a" : "b"),
            i % 3 == 0 ? "urn:d" : (i % 3 == 1 ? "urn:a" : "urn:b"), "e" + n, "x" + n);
    if (i % 50 == 49)
      element("a", "urn:a", "e" + std::to_string(i / 2), "x" + std::to_string(i / 7));
    if (i == 300) element("", "urn:d", long_name, long_name);
  }
  element("b", "urn:b", long_name, "x1");
  document += "</r>";
  expected += "end {urn:d}r r\nendDocument\n";

  RecordingHandler handler;
  Ref<ISAXXMLReader> reader = NewReader(&handler);
  ASSERT_NE(reader.get(), nullptr);
  for (int parse = 0; parse < 2; ++parse) {
    SCOPED_TRACE(parse);
    ASSERT_EQ(ParseBytes(reader.get(), document), S_OK);
    const std::string log = handler.log();
    EXPECT_EQ(log.substr(log.size() - expected.size()), expected);
  }
}

}  // namespace
