#include "platform/forms/FileMask.h"

#include <gtest/gtest.h>

#include "platform/text/CodePage.h"

namespace {

TEST(FileMask, MaskTable) {
  const std::string ga = Utf8ToCp949("가"), na = Utf8ToCp949("나");
  const struct {
    std::string Name, Mask;
    bool Match;
  } cases[] = {
      {"x.ngf", "*.NGF", true},
      {"GAME.NGF", "*.ngf", true},
      {"game.Ngf", "*.NGF", true},
      {"game.ngf.bak", "*.NGF", false},
      {"gamengf", "*.NGF", false},
      {".ngf", "*.NGF", true},
      {"a.sgf", "*.NGF", false},
      {"a.b.ngf", "*.ngf", true},
      {"abc", "a?c", true},
      {"ac", "a?c", false},
      {"abbc", "a?c", false},
      {"abc", "*", true},
      {"", "*", true},
      {"", "?", false},
      {"noext", "*.*", true},
      {"a.txt", "*.*", true},
      {"aXbXc", "a*b*c", true},
      {"aXbXd", "a*b*c", false},
      {"mississippi", "*sip*", true},
      {ga + na + ".NGF", "?" + na + ".ngf", true},   // a Korean character is one character
      {ga + na + ".NGF", "??.ngf", true},
      {ga + na + ".NGF", "???.ngf", false},
      {ga + ".ngf", na + ".ngf", false},
      {"x.ngf", "  *.NGF  ", true},                   // blanks around a mask
  };
  for (const auto& c : cases)
    EXPECT_EQ(MatchesMask(c.Name, c.Mask), c.Match) << c.Name << " ~ " << c.Mask;
}

TEST(FileMask, PatternsWithSeveralMasks) {
  EXPECT_TRUE(MatchesPattern("a.sgf", "*.ngf;*.SGF"));
  EXPECT_TRUE(MatchesPattern("a.ngf", "*.ngf; *.sgf"));
  EXPECT_FALSE(MatchesPattern("a.txt", "*.ngf;*.sgf"));
  EXPECT_FALSE(MatchesPattern("a.txt", ""));
  EXPECT_FALSE(MatchesPattern("a.txt", ";;"));
}

TEST(FileMask, FilterEntries) {
  const auto one = ParseFilter("Gibo files (*.ngf)|*.NGF");
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].Description, "Gibo files (*.ngf)");
  EXPECT_EQ(one[0].Pattern, "*.NGF");

  const auto two = ParseFilter("Records|*.ngf;*.sgf|All|*.*|dangling");
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[1].Description, "All");
  EXPECT_EQ(two[1].Pattern, "*.*");

  EXPECT_TRUE(ParseFilter("").empty());
  EXPECT_TRUE(ParseFilter("only a description").empty());
  const auto empty = ParseFilter("|");
  ASSERT_EQ(empty.size(), 1u);
  EXPECT_EQ(empty[0].Pattern, "");
}

}  // namespace
