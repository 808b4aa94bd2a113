/*
 * Detects Wine and, only there, adjusts XML text for the tests. The larger part rewrites start
 * tags while keeping a stack of the namespace bindings in scope; text, end tags and declarations
 * are copied through.
 */
#include "support/wine.h"

#include <map>
#include <regex>
#include <vector>

#include "win32.h"

bool RunningUnderWine() {
#ifdef _WIN32
  static const bool wine = [] {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    // Wine's ntdll exports this function and that of Windows does not.
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
  }();
  return wine;
#else
  return false;
#endif
}

std::string ForWineSaxReader(std::string xml) {
  if (RunningUnderWine()) xml += '\n';
  return xml;
}

std::string WithoutRepeatedDeclarations(const std::string& xml) {
  if (!RunningUnderWine()) return xml;
  static const std::regex tag(R"(<([^>]*)>)");
  // Group 1 is the prefix with its colon, such as ":w", or empty for the default namespace; group
  // 2 is the URI.
  static const std::regex declaration(R"(\s+xmlns(:[^=\s]+)?="([^"]*)\")");
  // The first scope stands for the outside of the root and is never popped. Each open element adds
  // a full copy of its bindings, so a pop restores the outer ones.
  std::vector<std::map<std::string, std::string>> scopes(1);
  std::string out;
  size_t last = 0;
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), tag); it != std::sregex_iterator();
       ++it) {
    const std::string inside = (*it)[1].str();
    out += xml.substr(last, static_cast<size_t>(it->position()) - last);
    last = static_cast<size_t>(it->position() + it->length());
    if (inside.empty() || inside[0] == '?' || inside[0] == '!') {
      out += it->str();
      continue;
    }
    if (inside[0] == '/') {
      if (scopes.size() > 1) scopes.pop_back();
      out += it->str();
      continue;
    }
    std::map<std::string, std::string> scope = scopes.back();
    std::string kept;
    size_t at = 0;
    for (auto d = std::sregex_iterator(inside.begin(), inside.end(), declaration);
         d != std::sregex_iterator(); ++d) {
      kept += inside.substr(at, static_cast<size_t>(d->position()) - at);
      at = static_cast<size_t>(d->position() + d->length());
      const std::string prefix = (*d)[1].str();
      const std::string uri = (*d)[2].str();
      const auto bound = scope.find(prefix);
      // Only an identical binding is dropped; a prefix bound to a different URI is kept and hides
      // the outer one until its element ends.
      if (bound != scope.end() && bound->second == uri) continue;
      scope[prefix] = uri;
      kept += d->str();
    }
    kept += inside.substr(at);
    out += "<" + kept + ">";
    if (kept.empty() || kept.back() != '/') scopes.push_back(std::move(scope));
  }
  out += xml.substr(last);
  return out;
}
