#pragma once
// XSafeName: one judge for a relative name that comes from outside (a downloaded block's bundle
// name, an archive entry, a head-image key, a bundle name read back from the local block index)
// before it joins a folder path. The rule says what the name may be; the code that writes a file
// by such a name and the code that deletes it use the same rule, so they agree on every name.

#include <optional>
#include <string>
#include <string_view>

enum class XNameRule {
  // A bundle's block file below the update pak folder: sections split by "/", none of them empty,
  // "." or ".."; no "\", ":" or NUL; not absolute.
  BlockFile,
  // An archive entry below the extraction folder: "\" counts as "/"; not absolute, no drive
  // letter, no NUL, no "." or ".." section.
  ZipEntry,
  // One file name of the head-image cache: ASCII letters, digits, "_", "-", "." and "@", at most
  // 128 characters, no "..", and not ".".
  HeadKey,
};

class XSafeName {
 public:
  // The name as it joins the folder ("\" turned into "/" for an archive entry), or null when the
  // rule refuses it.
  static std::optional<std::string> Judge(std::string_view name, XNameRule rule);
  static bool IsSafe(std::string_view name, XNameRule rule) { return Judge(name, rule).has_value(); }
};
