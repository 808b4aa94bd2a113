// Tests that run under Wine meet a few ways in which Wine's services differ
// from what the converter may expect of Windows. A test that meets one adjusts
// its input or output through these, each naming the difference; elsewhere
// they change nothing.
#ifndef ZR_TESTS_SUPPORT_WINE_H_
#define ZR_TESTS_SUPPORT_WINE_H_

#include <string>

// True in a Windows test program running under Wine.
bool RunningUnderWine();

// Wine 8's SAX reader drops the last byte of a byte-array input: under Wine
// the XML with a line feed after it (outside the root element, so nothing is
// reported for it), elsewhere the XML as it is.
std::string ForWineSaxReader(std::string xml);

// Wine's DOM document writes the namespace declaration of every element made
// in a namespace, also where that binding is already in scope: under Wine
// the XML without the declarations that repeat a binding in scope (a start
// tag's own repeats included), elsewhere the XML as it is.
std::string WithoutRepeatedDeclarations(const std::string& xml);

#endif  // ZR_TESTS_SUPPORT_WINE_H_
