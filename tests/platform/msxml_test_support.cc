/*
 * Supplies the building blocks the MSXML tests share: text conversion, filling VARIANTs, and a
 * handler that turns SAX callbacks into a comparable text log. A test gets a reader from
 * NewReader, feeds it through ParseBytes, and the reader calls back into RecordingHandler. Events
 * reach the log through Line, which first calls FlushText, so character data buffered in m_text
 * lands before the event that ended it. The handler is only borrowed by the reader, so it has to
 * be declared first and outlive it.
 */
#include "platform/msxml_test_support.h"

#include <cstdio>
#include <cstring>

#include "runtime/text/wide_string.h"

namespace msxml_test {

// A surrogate pair is joined before encoding: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
// 0x1F600, written as F0 9F 98 80. The test of i + 1 against length keeps a high surrogate in last
// place from reading past the text, which need not be null-terminated.
std::string Utf8(const WCHAR* text, int length) {
  std::string out;
  for (int i = 0; i < length; ++i) {
    char32_t code = text[i];
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      char escape[16];
      std::snprintf(escape, sizeof escape, "\\u{%04X}", static_cast<unsigned>(code));
      out += escape;
      continue;
    }
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return out;
}

std::string Utf8(const WideString& text) {
  return Utf8(text.data(), static_cast<int>(text.size()));
}

// Expects well-formed UTF-8, as lengths come from the lead byte alone. F0 9F 98 80 builds up 0,
// 0x1F, 0x7D8, 0x1F600; less 0x10000 that is 0xF600, whose upper part 0x3D gives D83D and whose
// low ten bits 0x200 give DE00.
WideString Utf16(const std::string& utf8) {
  WideString out;
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    char32_t code = lead;
    size_t length = 1;
    if (lead >= 0xF0) {
      code = lead & 0x07;
      length = 4;
    } else if (lead >= 0xE0) {
      code = lead & 0x0F;
      length = 3;
    } else if (lead >= 0xC0) {
      code = lead & 0x1F;
      length = 2;
    }
    for (size_t k = 1; k < length && i + k < utf8.size(); ++k)
      code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += length;
    if (code >= 0x10000) {
      out += static_cast<WCHAR>(0xD800 + ((code - 0x10000) >> 10));
      out += static_cast<WCHAR>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      out += static_cast<WCHAR>(code);
    }
  }
  return out;
}

// Out() clears the old value first, and the variant then owns the new array. Empty input still
// yields an array, one with zero elements, and skips the copy.
void SetBytes(Variant* variant, const std::string& bytes) {
  VARIANT* value = variant->Out();
  SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
  if (!bytes.empty()) {
    void* data = nullptr;
    SafeArrayAccessData(array, &data);
    std::memcpy(data, bytes.data(), bytes.size());
    // Access locks the array, and a locked array can't be destroyed, so this must pair with the
    // call above before the variant is cleared.
    SafeArrayUnaccessData(array);
  }
  value->vt = VT_ARRAY | VT_UI1;
  value->parray = array;
}

void SetText(Variant* variant, const WideString& text) {
  VARIANT* value = variant->Out();
  value->vt = VT_BSTR;
  // Allocated by length, so embedded nulls survive; the variant's destructor frees the string.
  value->bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

// Holds no allocation, so the caller may drop the result without VariantClear.
VARIANT IntVariant(LONG number) {
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_I4;
  value.lVal = number;
  return value;
}

// Both bases derive from IUnknown, so each answer needs an explicit cast to one base; IUnknown is
// answered through the content handler side. No reference is counted, as AddRef and Release return
// constants.
HRESULT RecordingHandler::QueryInterface(REFIID iid, void** object) {
  if (iid == IID_IUnknown || iid == IID_ISAXContentHandler) {
    *object = static_cast<ISAXContentHandler*>(this);
    return S_OK;
  }
  if (iid == IID_ISAXErrorHandler) {
    *object = static_cast<ISAXErrorHandler*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

void RecordingHandler::FlushText() {
  // A flag rather than a test for empty text, so that a characters event of length zero still logs
  // chars "".
  if (!m_inText) return;
  m_inText = false;
  m_log += "chars \"" + m_text + "\"\n";
  m_text.clear();
}

void RecordingHandler::Line(const std::string& line) {
  FlushText();
  m_log += line + "\n";
}

HRESULT RecordingHandler::putDocumentLocator(ISAXLocator* locator) {
  return locator != nullptr ? S_OK : E_POINTER;
}

HRESULT RecordingHandler::startDocument() {
  Line("startDocument");
  return S_OK;
}

HRESULT RecordingHandler::endDocument() {
  Line("endDocument");
  return S_OK;
}

// The line is logged before onStart runs, so the element shows in the log even when the callback
// fails or throws. If an attribute can't be read, E_FAIL is returned and nothing is logged for the
// element. The attributes pointer is used unchecked and must not be null.
HRESULT RecordingHandler::startElement(const WCHAR* uri, int uri_length, const WCHAR* local_name,
                                       int local_name_length, const WCHAR* qname, int qname_length,
                                       ISAXAttributes* attributes) {
  std::string line = "start {" + Utf8(uri, uri_length) + "}" + Utf8(local_name, local_name_length) +
                     " " + Utf8(qname, qname_length) + " [";
  int count = 0;
  attributes->getLength(&count);
  for (int i = 0; i < count; ++i) {
    const WCHAR *a_uri, *a_local, *a_qname, *a_value;
    int a_uri_length, a_local_length, a_qname_length, a_value_length;
    if (FAILED(attributes->getName(i, &a_uri, &a_uri_length, &a_local, &a_local_length, &a_qname,
                                   &a_qname_length)) ||
        FAILED(attributes->getValue(i, &a_value, &a_value_length)))
      return E_FAIL;
    if (i > 0) line += " ";
    line += Utf8(a_qname, a_qname_length) + "{" + Utf8(a_uri, a_uri_length) + "}" +
            Utf8(a_local, a_local_length) + "=\"" + Utf8(a_value, a_value_length) + "\"";
  }
  Line(line + "]");
  return onStart ? onStart(Utf8(local_name, local_name_length)) : S_OK;
}

HRESULT RecordingHandler::endElement(const WCHAR* uri, int uri_length, const WCHAR* local_name,
                                     int local_name_length, const WCHAR* qname, int qname_length) {
  Line("end {" + Utf8(uri, uri_length) + "}" + Utf8(local_name, local_name_length) + " " +
       Utf8(qname, qname_length));
  return S_OK;
}

// Only buffers the text; consecutive calls join into one chars line when another event or log()
// flushes it. The callback sees just the current piece.
HRESULT RecordingHandler::characters(const WCHAR* chars, int length) {
  m_inText = true;
  const std::string text = Utf8(chars, length);
  m_text += text;
  return onCharacters ? onCharacters(text) : S_OK;
}

// Whitespace joins the surrounding character data and also reaches onCharacters.
HRESULT RecordingHandler::ignorableWhitespace(const WCHAR* chars, int length) {
  return characters(chars, length);
}

HRESULT RecordingHandler::processingInstruction(const WCHAR* target, int target_length,
                                                const WCHAR* data, int data_length) {
  Line("pi " + Utf8(target, target_length) + " \"" + Utf8(data, data_length) + "\"");
  return S_OK;
}

HRESULT RecordingHandler::error(ISAXLocator*, const WCHAR*, HRESULT code) {
  char line[32];
  std::snprintf(line, sizeof line, "error 0x%08X", static_cast<unsigned>(code));
  Line(line);
  return S_OK;
}

// Only the code goes into the log; the message is kept apart for last_fatal_message(). Later fatal
// errors overwrite code and message while the count grows.
HRESULT RecordingHandler::fatalError(ISAXLocator* locator, const WCHAR* message, HRESULT code) {
  ++m_fatalCount;
  m_lastFatalCode = code;
  // The message comes without a length, so it is measured up to its terminator.
  size_t length = 0;
  while (message[length] != 0) ++length;
  m_lastFatalMessage = Utf8(message, static_cast<int>(length));
  int line_number = -1;
  locator->getLineNumber(&line_number);
  char line[48];
  std::snprintf(line, sizeof line, "fatal 0x%08X", static_cast<unsigned>(code));
  Line(line);
  return S_OK;
}

HRESULT RecordingHandler::ignorableWarning(ISAXLocator*, const WCHAR*, HRESULT) {
  Line("warning");
  return S_OK;
}

// A null handler leaves the reader without callbacks, and a reader that can't be created comes
// back null for the caller to check.
Ref<ISAXXMLReader> NewReader(RecordingHandler* handler, const WCHAR* prog_id) {
  Ref<ISAXXMLReader> reader = CreateByProgId<ISAXXMLReader>(prog_id, IID_ISAXXMLReader);
  if (reader.get() != nullptr && handler != nullptr) {
    reader->putContentHandler(handler);
    reader->putErrorHandler(handler);
  }
  return reader;
}

HRESULT ParseBytes(ISAXXMLReader* reader, const std::string& bytes) {
  // Owns the byte array until parse has returned.
  Variant input;
  SetBytes(&input, bytes);
  return reader->parse(input.get());
}

}  // namespace msxml_test
