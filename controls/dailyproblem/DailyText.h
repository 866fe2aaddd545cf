#pragma once
// The daily problem text: the number of problems, then per problem its number, a text line,
// a number line, level and kind, the commentary in brackets (the opening byte counts as "[",
// inner bracket pairs nest and stay), the setup points up to ")" (or ")" at once), and the
// answer branches, each with its moves, result and a comment up to the first "]".
// Coordinates count "g" as 1 ("f" is a pass in move lines), so a 13-line problem uses the
// letters of lines 7 to 19 of a full board.
//
// After a problem's last branch comment nothing more of its line is dropped: the next
// problem's number is read from the bytes right after the closing "]" when they hold it, and
// from the next line when the "]" ends its line. The last problem's line is not read.
//
// ReadDailyProblems reads into fresh records and raises on the first fault (EConvertError
// for a number that is not decimal; ETextFormatError for a truncated text, no problem at
// all, more than 50 branches or 50 moves a branch, a negative count, a setup point off the
// grid or a line too short for what it must hold).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "texts/LineReader.h"
#include "texts/SetupCodes.h"

constexpr int kMaxBranches = 50;
constexpr int kMaxBranchMoves = 50;

struct TAnswerBranch {
  // Move k is Moves[k - 1]: odd moves are the user's, even ones the prepared replies;
  // MoveCount entries.
  std::vector<TMovePoint> Moves;
  int32_t Result = 0;  // 0 wrong, 1 correct, 2 near-correct
  std::string Comment;
  int32_t MoveCount = 0;
};

// A freshly sized problem is what the default constructor makes. The record holds what the
// text holds (the setup points named, BranchCount branches, MoveCount moves each), not its
// limits.
struct TTodayProblem {
  int32_t No = 1;
  std::string Text;
  int32_t Extra = 0;
  int32_t Level = 0;
  int32_t Kind = 0;
  std::string Comment;
  TSetupPoints Grid;
  int32_t BranchCount = 1;
  // Branch k is Branches[k - 1]; BranchCount entries.
  std::vector<TAnswerBranch> Branches = std::vector<TAnswerBranch>(1);
};

std::vector<TTodayProblem> ReadDailyProblems(std::string_view text);

// The problems as the daily-problem form holds them. ParseDailyText reads FData: on success
// the problems replace the old ones, FCurrentProblem is 0 and FData keeps what follows the
// last problem; on failure it raises and changes nothing.
struct TDailyFields {
  std::string FData;
  int32_t FProblemCount = 0;
  std::vector<TTodayProblem> FProblems;
  int32_t FCurrentProblem = 0;
};

void ParseDailyText(TDailyFields& fields);
