#pragma once
// File name masks of the open dialog's filter. A mask holds '*' (any run of characters,
// none included) and '?' (exactly one character); letters match without regard to case,
// so "*.NGF" matches "game.ngf". A code page 949 character (two bytes) counts as one.
// A pattern is one or more masks separated by ';'; "*.*" matches every name, with or
// without a dot. A filter is "description|pattern|description|pattern...".

#include <string>
#include <string_view>
#include <vector>

bool MatchesMask(std::string_view name, std::string_view mask);
// True when any of the pattern's masks matches; an empty pattern matches nothing.
bool MatchesPattern(std::string_view name, std::string_view pattern);

struct TFilterEntry {
  std::string Description;
  std::string Pattern;
};
// The entries of a filter; a description left without its pattern at the end is dropped.
std::vector<TFilterEntry> ParseFilter(std::string_view filter);
