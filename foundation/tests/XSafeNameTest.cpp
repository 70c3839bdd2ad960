/*
 * Runs a table of names through XSafeName::Judge, which returns the name to use or nothing when
 * the rule refuses it. BlockFile allows forward-slash subfolders, ZipEntry also turns backslashes
 * into slashes, and HeadKey allows no folders at all.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "foundation/XSafeName.h"

namespace {

using R = XNameRule;

TEST(XSafeName, EachRuleTakesItsOwnFormsAndRefusesEveryWayOut) {
  struct Case {
    // A std::string rather than a char pointer, so that a name can hold a zero byte in its middle.
    std::string name;
    R rule;
    // May differ from the input: "assets\data\pak.xmf" comes back with forward slashes.
    std::optional<std::string> judged;
  } cases[] = {
      {"ui_main.jet", R::BlockFile, "ui_main.jet"},
      {"sub/dir/a.jet", R::BlockFile, "sub/dir/a.jet"},
      {"a\\b.jet", R::BlockFile, std::nullopt},  // the downloader never writes it, so nothing deletes it
      {"../a.jet", R::BlockFile, std::nullopt},
      {"a/./b.jet", R::BlockFile, std::nullopt},
      {"a//b.jet", R::BlockFile, std::nullopt},
      {"/etc/a.jet", R::BlockFile, std::nullopt},
      {"c:a.jet", R::BlockFile, std::nullopt},
      {std::string("a\0b", 3), R::BlockFile, std::nullopt},
      {"", R::BlockFile, std::nullopt},
      {"assets\\data\\pak.xmf", R::ZipEntry, "assets/data/pak.xmf"},
      {"dir/", R::ZipEntry, "dir/"},
      {"a\\..\\..\\b", R::ZipEntry, std::nullopt},
      {"C:/x", R::ZipEntry, std::nullopt},
      {"\\x", R::ZipEntry, std::nullopt},
      {"./x", R::ZipEntry, std::nullopt},
      {"u1_i_2.png", R::HeadKey, "u1_i_2.png"},
      {"user@host-1.png", R::HeadKey, "user@host-1.png"},
      {"a..b", R::HeadKey, std::nullopt},
      {".", R::HeadKey, std::nullopt},
      {"a/b", R::HeadKey, std::nullopt},
      {"a b", R::HeadKey, std::nullopt},
      {std::string(128, 'a'), R::HeadKey, std::string(128, 'a')},
      {std::string(129, 'a'), R::HeadKey, std::nullopt},
  };
  // The name is printed on failure because the cases share this one line.
  for (const auto& c : cases) EXPECT_EQ(XSafeName::Judge(c.name, c.rule), c.judged) << c.name;
}

}  // namespace
