/*
 * Checks a name against one of three rules and returns the text to use, or null. Two rules cut the
 * name at "/" and test each section through Sections; the third tests single characters.
 */
#include "foundation/XSafeName.h"

#include <algorithm>

namespace {

// Every "/"-separated section passes `ok`.
template <class F>
bool Sections(std::string_view name, F&& ok) {
  size_t start = 0;
  // The "<=" lets a trailing "/" yield a last empty section: "a/" gives "a" and "", so BlockFile
  // refuses it.
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    if (!ok(name.substr(start, end - start))) return false;
    start = end + 1;
  }
  return true;
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::optional<std::string> XSafeName::Judge(std::string_view name, XNameRule rule) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return std::nullopt;
  switch (rule) {
    case XNameRule::BlockFile: {
      if (name.front() == '/' || name.find_first_of("\\:") != std::string_view::npos) return std::nullopt;
      const bool ok = Sections(name, [](std::string_view s) { return !s.empty() && s != "." && s != ".."; });
      if (!ok) return std::nullopt;
      return std::string(name);
    }
    case XNameRule::ZipEntry: {
      std::string fixed(name);
      // Done before the tests, so that "..\x" is judged as "../x".
      std::replace(fixed.begin(), fixed.end(), '\\', '/');
      if (fixed.front() == '/') return std::nullopt;
      if (fixed.size() >= 2 && fixed[1] == ':' && IsAsciiLetter(fixed[0])) return std::nullopt;
      // Empty sections pass here, so a folder entry such as "a/" is accepted.
      if (!Sections(fixed, [](std::string_view s) { return s != "." && s != ".."; })) return std::nullopt;
      return fixed;
    }
    case XNameRule::HeadKey: {
      // The ".." test covers the whole text, so "a..b" is refused too.
      if (name.size() > 128 || name == "." || name.find("..") != std::string_view::npos) return std::nullopt;
      for (const char c : name) {
        const bool ok =
            IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.' || c == '@';
        if (!ok) return std::nullopt;
      }
      return std::string(name);
    }
  }
  return std::nullopt;
}
