// The name positions the part writers use stand for the names they mean.
#include "export/xml/export_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace export_names;

// Each constant is checked by looking its text up and comparing the position found, so a table row
// that moves without its constant fails here. Names that begin alike, such as p, pPr and pStyle or
// title and titlePg, must each be matched over their whole length.
TEST(ExportNames, EachPositionHoldsItsName) {
  const struct {
    ElementId id;
    std::u16string name;
  } elements[] = {
      {kApplication, u"Application"},
      {kProperties, u"Properties"},
      {kBackground, u"background"},
      {kBody, u"body"},
      {kBr, u"br"},
      {kCharset, u"charset"},
      {kCol, u"col"},
      {kCols, u"cols"},
      {kCoreProperties, u"coreProperties"},
      {kDocument, u"document"},
      {kFamily, u"family"},
      {kFont, u"font"},
      {kFonts, u"fonts"},
      {kFooterReference, u"footerReference"},
      {kFtr, u"ftr"},
      {kHdr, u"hdr"},
      {kHeaderReference, u"headerReference"},
      {kP, u"p"},
      {kPPr, u"pPr"},
      {kPStyle, u"pStyle"},
      {kPgMar, u"pgMar"},
      {kPgNumType, u"pgNumType"},
      {kPgSz, u"pgSz"},
      {kPitch, u"pitch"},
      {kR, u"r"},
      {kRPr, u"rPr"},
      {kSectPr, u"sectPr"},
      {kSoftHyphen, u"softHyphen"},
      {kT, u"t"},
      {kTitle, u"title"},
      {kTitlePg, u"titlePg"},
      {kType, u"type"},
  };
  // The lookup takes a pointer and a length, not a terminated string. The failure message narrows
  // each unit to char, which loses nothing because all the names listed are ASCII.
  for (const auto& e : elements) {
    EXPECT_EQ(FindElementId(e.name.data(), e.name.size()), e.id)
        << std::string(e.name.begin(), e.name.end());
  }
  // Attributes are numbered apart from elements and have a lookup of their own: the text type
  // stands in both lists, as kType and as kAttrType.
  const struct {
    AttributeId id;
    std::u16string name;
  } attributes[] = {
      {kAttrBottom, u"bottom"}, {kAttrColor, u"color"},   {kAttrEqualWidth, u"equalWidth"},
      {kAttrFooter, u"footer"}, {kAttrH, u"h"},           {kAttrHeader, u"header"},
      {kAttrId, u"id"},         {kAttrLeft, u"left"},     {kAttrName, u"name"},
      {kAttrNum, u"num"},       {kAttrOrient, u"orient"}, {kAttrRight, u"right"},
      {kAttrSep, u"sep"},       {kAttrSpace, u"space"},   {kAttrStart, u"start"},
      {kAttrTop, u"top"},       {kAttrType, u"type"},     {kAttrVal, u"val"},
      {kAttrW, u"w"},
  };
  for (const auto& a : attributes) {
    EXPECT_EQ(FindAttributeId(a.name.data(), a.name.size()), a.id)
        << std::string(a.name.begin(), a.name.end());
  }
}

}  // namespace
