// MSXML of the stand-in platform, over libxml2: the SAX reader, the SAX
// attributes object and the XML writer of versions 6.0, 4.0 and 3.0, and the
// version 3.0 DOM document, as far as the converter uses them. The objects
// are created through the class registry (com_classes.h): CLSIDFromProgID,
// CoCreateInstance.
//
// Reference counting and QueryInterface follow COM: every object answers
// IID_IUnknown and the interfaces listed with its class below, and answers
// any other identity with E_NOINTERFACE and a null out-pointer. A BSTR handed
// out belongs to the caller, who frees it; a BSTR handed in stays the
// caller's. Interfaces here derive from IUnknown directly (the automation
// layer of the real services is not part of this platform).
//
// Results: S_OK and S_FALSE as documented per method; E_POINTER for a
// required out-pointer that is null; E_INVALIDARG for an argument out of
// range (an attribute index, an unsupported VARIANT type, an unknown feature
// name); E_OUTOFMEMORY when memory runs out; E_FAIL for an operation the
// object's state does not allow; XML_E_NOT_WELL_FORMED (below) for input that
// is not well-formed XML or that passes one of the reader's limits.
//
// The reader is safe by construction: it never loads an external entity, an
// external DTD subset or anything from the network; it bounds entity
// expansion (besides libxml2's own checks, the names, values and text it
// reports, in UTF-16 units, may exceed the input's size in bytes by at most
// that size plus 1 MiB); it limits element nesting to 256 levels (or the
// "max-element-depth" property when that is lower) and the length of a single
// name, attribute value or CDATA section to the parser's defaults (50,000
// bytes for a name, 10,000,000 for the others). Passing a limit is reported
// like any other fatal error. A document with a DOCTYPE parses; its internal
// subset's entity and attribute-default declarations are honoured, external
// entities are skipped.
//
// Identities: every class and interface id carries its published value, so
// that this platform and the real services agree.
#ifndef ZR_PLATFORM_MSXML_H_
#define ZR_PLATFORM_MSXML_H_

#include "com.h"
#include "win32.h"

// The document is not well-formed XML (or passes a limit of the reader): the
// code given to ISAXErrorHandler::fatalError and returned by parse.
#define XML_E_NOT_WELL_FORMED static_cast<HRESULT>(0xC00CE501u)

#ifdef _WIN32
#include <msxml2.h>

// The version 6.0 classes, which msxml2.h does not declare. These and the
// identities that no import library defines are defined in
// platform/msxml/msxml_guids.cc.
ZR_PLATFORM_API const CLSID CLSID_SAXXMLReader60;
ZR_PLATFORM_API const CLSID CLSID_SAXAttributes60;
ZR_PLATFORM_API const CLSID CLSID_MXXMLWriter60;

#else  // !_WIN32

// ---- Identities ------------------------------------------------------------
ZR_PLATFORM_API const CLSID CLSID_SAXXMLReader60;
ZR_PLATFORM_API const CLSID CLSID_SAXXMLReader40;
ZR_PLATFORM_API const CLSID CLSID_SAXXMLReader30;
ZR_PLATFORM_API const CLSID CLSID_SAXAttributes60;
ZR_PLATFORM_API const CLSID CLSID_SAXAttributes40;
ZR_PLATFORM_API const CLSID CLSID_SAXAttributes30;
ZR_PLATFORM_API const CLSID CLSID_MXXMLWriter60;
ZR_PLATFORM_API const CLSID CLSID_MXXMLWriter40;
ZR_PLATFORM_API const CLSID CLSID_MXXMLWriter30;
ZR_PLATFORM_API const CLSID CLSID_DOMDocument30;

ZR_PLATFORM_API const IID IID_ISAXXMLReader;
ZR_PLATFORM_API const IID IID_ISAXContentHandler;
ZR_PLATFORM_API const IID IID_ISAXErrorHandler;
ZR_PLATFORM_API const IID IID_ISAXLocator;
ZR_PLATFORM_API const IID IID_ISAXAttributes;
ZR_PLATFORM_API const IID IID_IMXAttributes;
ZR_PLATFORM_API const IID IID_IMXWriter;
ZR_PLATFORM_API const IID IID_IXMLDOMNode;
ZR_PLATFORM_API const IID IID_IXMLDOMDocument;
ZR_PLATFORM_API const IID IID_IXMLDOMElement;
ZR_PLATFORM_API const IID IID_IXMLDOMAttribute;
ZR_PLATFORM_API const IID IID_IXMLDOMCharacterData;
ZR_PLATFORM_API const IID IID_IXMLDOMText;
ZR_PLATFORM_API const IID IID_IXMLDOMProcessingInstruction;

// ---- SAX -------------------------------------------------------------------
// Text arguments of the SAX interfaces are (pointer, length in UTF-16 units)
// pairs; they are not NUL-terminated and are valid only during the call.

// Where the reader stands in the document; valid only during a parse.
struct ISAXLocator : IUnknown {
  virtual HRESULT getColumnNumber(int* column) = 0;
  virtual HRESULT getLineNumber(int* line) = 0;
  // Null: documents parsed from memory have neither.
  virtual HRESULT getPublicId(const WCHAR** public_id) = 0;
  virtual HRESULT getSystemId(const WCHAR** system_id) = 0;

 protected:
  ~ISAXLocator() = default;
};

// The attribute list of one element. A reader's list is valid only during
// the startElement call it is passed to. Out-of-range indexes and names not
// in the list give E_INVALIDARG. Every attribute's type is "CDATA" unless an
// attributes object was told otherwise.
struct ISAXAttributes : IUnknown {
  virtual HRESULT getLength(int* length) = 0;
  virtual HRESULT getURI(int index, const WCHAR** uri, int* uri_length) = 0;
  virtual HRESULT getLocalName(int index, const WCHAR** local_name, int* local_name_length) = 0;
  virtual HRESULT getQName(int index, const WCHAR** qname, int* qname_length) = 0;
  virtual HRESULT getName(int index, const WCHAR** uri, int* uri_length, const WCHAR** local_name,
                          int* local_name_length, const WCHAR** qname, int* qname_length) = 0;
  virtual HRESULT getIndexFromName(const WCHAR* uri, int uri_length, const WCHAR* local_name,
                                   int local_name_length, int* index) = 0;
  virtual HRESULT getIndexFromQName(const WCHAR* qname, int qname_length, int* index) = 0;
  virtual HRESULT getType(int index, const WCHAR** type, int* type_length) = 0;
  virtual HRESULT getTypeFromName(const WCHAR* uri, int uri_length, const WCHAR* local_name,
                                  int local_name_length, const WCHAR** type, int* type_length) = 0;
  virtual HRESULT getTypeFromQName(const WCHAR* qname, int qname_length, const WCHAR** type,
                                   int* type_length) = 0;
  virtual HRESULT getValue(int index, const WCHAR** value, int* value_length) = 0;
  virtual HRESULT getValueFromName(const WCHAR* uri, int uri_length, const WCHAR* local_name,
                                   int local_name_length, const WCHAR** value,
                                   int* value_length) = 0;
  virtual HRESULT getValueFromQName(const WCHAR* qname, int qname_length, const WCHAR** value,
                                    int* value_length) = 0;

 protected:
  ~ISAXAttributes() = default;
};

// Receives the content of a document. A failure result from any method stops
// the parse, and parse returns that result; the error handler is not called
// for it.
struct ISAXContentHandler : IUnknown {
  virtual HRESULT putDocumentLocator(ISAXLocator* locator) = 0;
  virtual HRESULT startDocument() = 0;
  virtual HRESULT endDocument() = 0;
  virtual HRESULT startPrefixMapping(const WCHAR* prefix, int prefix_length, const WCHAR* uri,
                                     int uri_length) = 0;
  virtual HRESULT endPrefixMapping(const WCHAR* prefix, int prefix_length) = 0;
  // The attribute list holds the element's namespace declarations first
  // (while the "namespace-prefixes" feature is on), each with the namespace
  // URI "http://www.w3.org/2000/xmlns/", an empty local name, the qualified
  // name "xmlns" or "xmlns:prefix" and the declared URI as its value; then
  // the ordinary attributes in document order, and attributes defaulted by
  // the internal DTD subset last.
  virtual HRESULT startElement(const WCHAR* uri, int uri_length, const WCHAR* local_name,
                               int local_name_length, const WCHAR* qname, int qname_length,
                               ISAXAttributes* attributes) = 0;
  virtual HRESULT endElement(const WCHAR* uri, int uri_length, const WCHAR* local_name,
                             int local_name_length, const WCHAR* qname, int qname_length) = 0;
  // Character data, CDATA sections included, in one or more pieces.
  virtual HRESULT characters(const WCHAR* chars, int length) = 0;
  virtual HRESULT ignorableWhitespace(const WCHAR* chars, int length) = 0;
  virtual HRESULT processingInstruction(const WCHAR* target, int target_length, const WCHAR* data,
                                        int data_length) = 0;
  virtual HRESULT skippedEntity(const WCHAR* name, int name_length) = 0;

 protected:
  ~ISAXContentHandler() = default;
};

// Receives the reader's errors. `message` is NUL-terminated. After
// fatalError no further events arrive and parse fails with `code`.
struct ISAXErrorHandler : IUnknown {
  virtual HRESULT error(ISAXLocator* locator, const WCHAR* message, HRESULT code) = 0;
  virtual HRESULT fatalError(ISAXLocator* locator, const WCHAR* message, HRESULT code) = 0;
  virtual HRESULT ignorableWarning(ISAXLocator* locator, const WCHAR* message, HRESULT code) = 0;

 protected:
  ~ISAXErrorHandler() = default;
};

// The SAX reader: classes CLSID_SAXXMLReader60/40/30 (program ids
// "Msxml2.SAXXMLReader.6.0", "...4.0", "...3.0"); answers ISAXXMLReader.
//
// Features (getFeature/putFeature): "http://xml.org/sax/features/namespaces"
// (on; cannot be turned off), "http://xml.org/sax/features/namespace-prefixes"
// (on: namespace declarations appear in attribute lists), "prohibit-dtd"
// (off: a DOCTYPE is a fatal error when on),
// "http://xml.org/sax/features/external-general-entities" and
// "...external-parameter-entities" (off; cannot be turned on). A value that
// cannot be set gives E_NOTIMPL, an unknown name E_INVALIDARG.
//
// Properties (getProperty/putProperty): "max-element-depth" (VT_I4, 0 for
// the built-in limit only) and "max-xml-size" (VT_I4, the largest input in
// units of 1024 bytes, or of 1024 UTF-16 units for a BSTR; 0 for no limit).
// A value out of range gives E_INVALIDARG, an unknown name E_INVALIDARG.
struct ISAXXMLReader : IUnknown {
  virtual HRESULT getFeature(const WCHAR* name, VARIANT_BOOL* value) = 0;
  virtual HRESULT putFeature(const WCHAR* name, VARIANT_BOOL value) = 0;
  virtual HRESULT getProperty(const WCHAR* name, VARIANT* value) = 0;
  virtual HRESULT putProperty(const WCHAR* name, VARIANT value) = 0;
  // The handlers gain a reference; null unregisters. The getters hand out a
  // new reference (or null, with S_OK).
  virtual HRESULT getContentHandler(ISAXContentHandler** handler) = 0;
  virtual HRESULT putContentHandler(ISAXContentHandler* handler) = 0;
  virtual HRESULT getErrorHandler(ISAXErrorHandler** handler) = 0;
  virtual HRESULT putErrorHandler(ISAXErrorHandler* handler) = 0;
  // Parses the document in `input`: a VT_ARRAY | VT_UI1 array of the encoded
  // bytes (the encoding is taken from a byte-order mark or the XML
  // declaration, UTF-8 by default) or a VT_BSTR of the text (an encoding
  // declaration in it is ignored). The bytes are read in place; the caller
  // keeps the VARIANT. Returns S_OK when the whole document was reported;
  // XML_E_NOT_WELL_FORMED after fatalError; the failure a handler returned;
  // E_OUTOFMEMORY when memory runs out (without fatalError); E_INVALIDARG
  // for any other VARIANT; E_UNEXPECTED when called from inside a parse.
  // A C++ exception thrown by a handler stops the parse and leaves parse
  // once the parser has been freed. Prefix mappings and skipped entities
  // are not reported (declarations reach the handler as attributes);
  // ignorable whitespace arrives as characters.
  virtual HRESULT parse(VARIANT input) = 0;

 protected:
  ~ISAXXMLReader() = default;
};

// ---- Attributes object and writer ------------------------------------------

// The SAX attributes object: classes CLSID_SAXAttributes60/40/30 (program
// ids "Msxml2.SAXAttributes.6.0", "...4.0", "...3.0"); answers IMXAttributes
// and ISAXAttributes. Pointers it hands out through ISAXAttributes stay valid
// until the list is next changed.
struct IMXAttributes : IUnknown {
  // Appends an attribute; null BSTRs are empty texts.
  virtual HRESULT addAttribute(BSTR uri, BSTR local_name, BSTR qname, BSTR type, BSTR value) = 0;
  virtual HRESULT clear() = 0;
  virtual HRESULT removeAttribute(int index) = 0;
  virtual HRESULT setValue(int index, BSTR value) = 0;

 protected:
  ~IMXAttributes() = default;
};

// The XML writer: classes CLSID_MXXMLWriter60/40/30 (program ids
// "Msxml2.MXXMLWriter.6.0", "...4.0", "...3.0"); answers IMXWriter and
// ISAXContentHandler. It writes the events it receives as XML text into a
// string: startDocument writes the declaration (unless omitted), element
// names and attributes are written by their qualified names (the local name
// where that is empty), text and attribute values escaped; an element
// without content is written as an empty-element tag.
struct IMXWriter : IUnknown {
  // VT_EMPTY or VT_BSTR (its text is not used): output into a new, empty
  // string; everything written so far is dropped. Any other kind:
  // E_INVALIDARG.
  virtual HRESULT put_output(VARIANT destination) = 0;
  // A VT_BSTR holding everything written since put_output.
  virtual HRESULT get_output(VARIANT* destination) = 0;
  // The encoding named in the declaration; "UTF-16" by default.
  virtual HRESULT put_encoding(BSTR encoding) = 0;
  virtual HRESULT get_encoding(BSTR* encoding) = 0;
  // Kept for a byte output; a string output has no byte-order mark.
  virtual HRESULT put_byteOrderMark(VARIANT_BOOL write_mark) = 0;
  virtual HRESULT get_byteOrderMark(VARIANT_BOOL* write_mark) = 0;
  // standalone="yes" or "no" in the declaration; "no" by default.
  virtual HRESULT put_standalone(VARIANT_BOOL value) = 0;
  virtual HRESULT get_standalone(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_omitXMLDeclaration(VARIANT_BOOL value) = 0;
  virtual HRESULT get_omitXMLDeclaration(VARIANT_BOOL* value) = 0;
  // "1.0" by default.
  virtual HRESULT put_version(BSTR version) = 0;
  virtual HRESULT get_version(BSTR* version) = 0;
  // Character data written without escaping.
  virtual HRESULT put_disableOutputEscaping(VARIANT_BOOL value) = 0;
  virtual HRESULT get_disableOutputEscaping(VARIANT_BOOL* value) = 0;
  // The text is always current: S_OK.
  virtual HRESULT flush() = 0;

 protected:
  ~IMXWriter() = default;
};

// ---- DOM -------------------------------------------------------------------
enum DOMNodeType {
  NODE_INVALID = 0,
  NODE_ELEMENT = 1,
  NODE_ATTRIBUTE = 2,
  NODE_TEXT = 3,
  NODE_CDATA_SECTION = 4,
  NODE_ENTITY_REFERENCE = 5,
  NODE_ENTITY = 6,
  NODE_PROCESSING_INSTRUCTION = 7,
  NODE_COMMENT = 8,
  NODE_DOCUMENT = 9,
  NODE_DOCUMENT_TYPE = 10,
  NODE_DOCUMENT_FRAGMENT = 11,
  NODE_NOTATION = 12,
};

struct IXMLDOMDocument;
struct IXMLDOMAttribute;

// Any node of a DOM document. Nodes are created free-standing by the
// document and linked with appendChild; a node keeps its document alive.
struct IXMLDOMNode : IUnknown {
  // The qualified name; "#text" for text, "#document" for the document, the
  // target for a processing instruction.
  virtual HRESULT get_nodeName(BSTR* name) = 0;
  virtual HRESULT get_nodeType(DOMNodeType* type) = 0;
  // S_FALSE and null for a node without a parent (free-standing, an
  // attribute, the document).
  virtual HRESULT get_parentNode(IXMLDOMNode** parent) = 0;
  virtual HRESULT get_firstChild(IXMLDOMNode** child) = 0;
  virtual HRESULT get_nextSibling(IXMLDOMNode** sibling) = 0;
  virtual HRESULT get_ownerDocument(IXMLDOMDocument** document) = 0;
  // Links `child` as the last child of this node, first taking it from
  // where it stood. `result` (may be null) receives the child. E_INVALIDARG
  // for a child of another document, an ancestor of this node or an
  // attribute; E_FAIL for a child this kind of node cannot hold (a text or a
  // second element under the document, anything under a text).
  virtual HRESULT appendChild(IXMLDOMNode* child, IXMLDOMNode** result) = 0;
  virtual HRESULT hasChildNodes(VARIANT_BOOL* has_children) = 0;
  // The text of the node and its descendants, concatenated.
  virtual HRESULT get_text(BSTR* text) = 0;
  // Replaces the content by one text node (none for an empty text).
  virtual HRESULT put_text(BSTR text) = 0;
  // The URI the node was created in; S_FALSE and null when it has none.
  virtual HRESULT get_namespaceURI(BSTR* uri) = 0;
  // S_FALSE and null for a name without prefix.
  virtual HRESULT get_prefix(BSTR* prefix) = 0;
  virtual HRESULT get_baseName(BSTR* name) = 0;

 protected:
  ~IXMLDOMNode() = default;
};

// An element: answers IXMLDOMNode and IXMLDOMElement.
struct IXMLDOMElement : IXMLDOMNode {
  virtual HRESULT get_tagName(BSTR* name) = 0;
  // VT_BSTR with the value; S_FALSE and VT_NULL when there is no attribute
  // of that literal name.
  virtual HRESULT getAttribute(BSTR name, VARIANT* value) = 0;
  // Sets the attribute of that literal name, creating it at the end of the
  // list when it is new. The value is a VT_BSTR or an integer (VT_I2, VT_I4
  // or VT_UI1, written in decimal); other kinds give E_INVALIDARG.
  virtual HRESULT setAttribute(BSTR name, VARIANT value) = 0;
  virtual HRESULT getAttributeNode(BSTR name, IXMLDOMAttribute** attribute) = 0;
  // Links a free-standing attribute; one of the same name is replaced in
  // its place and handed back in `replaced` (null there when there was
  // none; `replaced` may be null). E_INVALIDARG for an attribute of
  // another element or document.
  virtual HRESULT setAttributeNode(IXMLDOMAttribute* attribute, IXMLDOMAttribute** replaced) = 0;

 protected:
  ~IXMLDOMElement() = default;
};

// An attribute: answers IXMLDOMNode and IXMLDOMAttribute. Its name is kept
// literally: a prefixed name is written as given and bound by the
// declarations in scope where the document is read again.
struct IXMLDOMAttribute : IXMLDOMNode {
  virtual HRESULT get_name(BSTR* name) = 0;
  virtual HRESULT get_value(VARIANT* value) = 0;
  // A VT_BSTR or an integer, as IXMLDOMElement::setAttribute.
  virtual HRESULT put_value(VARIANT value) = 0;

 protected:
  ~IXMLDOMAttribute() = default;
};

struct IXMLDOMCharacterData : IXMLDOMNode {
  virtual HRESULT get_data(BSTR* data) = 0;
  virtual HRESULT put_data(BSTR data) = 0;
  virtual HRESULT get_length(LONG* length) = 0;

 protected:
  ~IXMLDOMCharacterData() = default;
};

// A text node: answers IXMLDOMNode, IXMLDOMCharacterData and IXMLDOMText.
// Its text is written exactly as set (escaped), whitespace included.
struct IXMLDOMText : IXMLDOMCharacterData {
 protected:
  ~IXMLDOMText() = default;
};

// A processing instruction: answers IXMLDOMNode and
// IXMLDOMProcessingInstruction.
struct IXMLDOMProcessingInstruction : IXMLDOMNode {
  virtual HRESULT get_target(BSTR* target) = 0;
  virtual HRESULT get_data(BSTR* data) = 0;
  virtual HRESULT put_data(BSTR data) = 0;

 protected:
  ~IXMLDOMProcessingInstruction() = default;
};

// The DOM document: class CLSID_DOMDocument30 (program id
// "Msxml2.DOMDocument.3.0"); answers IXMLDOMNode and IXMLDOMDocument.
//
// save writes UTF-8: each child of the document in order, separated by a
// carriage return and line feed; a processing instruction with target "xml"
// is written as it was created and serves as the XML declaration. Element
// names are written by their qualified names and attributes by their
// literal names, in the order set. An element created in a namespace gets
// the declaration xmlns:prefix="uri" (xmlns="uri" without prefix) on itself
// only when that binding is not in scope at its place in the tree, where
// xmlns attributes that were set explicitly count as bindings; an element
// created without namespace and prefix under a default namespace gets
// xmlns="". Text and attribute values are escaped by the serialiser of
// libxml2; nothing is indented or added.
struct IXMLDOMDocument : IXMLDOMNode {
  // S_FALSE and null when the document has no element.
  virtual HRESULT get_documentElement(IXMLDOMElement** element) = 0;
  // An element without namespace (its name is kept literally).
  virtual HRESULT createElement(BSTR tag_name, IXMLDOMElement** element) = 0;
  virtual HRESULT createTextNode(BSTR data, IXMLDOMText** text) = 0;
  virtual HRESULT createAttribute(BSTR name, IXMLDOMAttribute** attribute) = 0;
  virtual HRESULT createProcessingInstruction(BSTR target, BSTR data,
                                              IXMLDOMProcessingInstruction** instruction) = 0;
  // `type` is a VT_I4 (or VT_I2, VT_UI1) node type: NODE_ELEMENT with the
  // qualified name and namespace URI (null or empty for none), NODE_ATTRIBUTE,
  // NODE_TEXT (the name is ignored) or NODE_PROCESSING_INSTRUCTION (the name
  // is the target). Other types: E_INVALIDARG.
  virtual HRESULT createNode(VARIANT type, BSTR name, BSTR namespace_uri, IXMLDOMNode** node) = 0;
  // Kept and reported; nothing is loaded or validated by this document.
  virtual HRESULT get_async(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_async(VARIANT_BOOL value) = 0;
  virtual HRESULT get_validateOnParse(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_validateOnParse(VARIANT_BOOL value) = 0;
  virtual HRESULT get_resolveExternals(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_resolveExternals(VARIANT_BOOL value) = 0;
  virtual HRESULT get_preserveWhiteSpace(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_preserveWhiteSpace(VARIANT_BOOL value) = 0;
  // Writes the document into the IStream held by `destination` (VT_UNKNOWN
  // or VT_DISPATCH) at its current position. Any other destination:
  // E_INVALIDARG. A failed write gives the stream's result.
  virtual HRESULT save(VARIANT destination) = 0;

 protected:
  ~IXMLDOMDocument() = default;
};

#endif  // !_WIN32

#endif  // ZR_PLATFORM_MSXML_H_
