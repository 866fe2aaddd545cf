#pragma once
// The rank test's exchange with the service: the problem request, the result report and the
// problem reply with its two short forms.
//
// A reply is "00" (a wrong problem number) or "##" (no problem chosen) as the whole text, or
// one problem: six header lines (number, kind, question, time code, category, theme), the
// setup points (an opener line, then "code[cr" lines up to ")", or ")" at once), the answer
// (four choice lines and the right choice's number, or a move count and the move lines), the
// explanation up to "]", the number of reference diagrams and each of them with its moves
// and explanation. Coordinates count "a" as 1.
//
// ReadProblemReply reads into a fresh record and raises on the first fault (EConvertError for
// a number that is not decimal; ETextFormatError for a truncated text, more than 50 moves in
// a diagram, more than 49 reference diagrams, a negative count, a setup point off the grid or
// a line too short for what it must hold).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "texts/LineReader.h"
#include "texts/SetupCodes.h"
#include "controls/ranktest/TestEngine.h"

constexpr int kMaxProblemMoves = 50;
constexpr int kMaxProblemDiagrams = 50;  // the answer diagram and 49 reference diagrams

struct TProblemDiagram {
  std::vector<TMovePoint> Moves;  // move k is Moves[k - 1]; MoveCount entries
  std::string Comment;
  int32_t MoveCount = 0;
};

// A cleared record is what the default constructor makes. The record holds what the reply
// holds (the setup points named, DiagramCount diagrams, MoveCount moves each), not its limits.
struct TProblem {
  int32_t No = 1;
  int32_t Kind = 0;  // 0 four choices, else a move sequence
  std::string Question;
  int32_t TimeCode = 0;  // TimeCode + 1 minutes
  int32_t Category = 0;
  int32_t Theme = 0;
  std::array<std::string, 4> Choice;  // choice n is Choice[n - 1]
  int32_t CorrectChoice = 1;
  TSetupPoints Board;
  int32_t DiagramCount = 1;
  // Diagram j is Diagram[j - 1]: 1 the answer and explanation, 2.. the reference diagrams;
  // DiagramCount entries.
  std::vector<TProblemDiagram> Diagram = std::vector<TProblemDiagram>(1);
};

enum class TReplyKind {
  Problem,
  WrongNumber,  // "00"
  NotChosen,    // "##"
};

struct TProblemReply {
  TReplyKind Kind = TReplyKind::Problem;
  TProblem Problem;  // read only when Kind is Problem
};

TProblemReply ReadProblemReply(std::string_view text);

// The information text for a short reply, in code page 949; Testing selects the texts of a
// running test.
std::string ShortReplyMessage(TReplyKind kind, bool testing);

// The problem as the rank-test form holds it. ParseProblemReply reads FReply: a problem
// replaces FProblems (one element) with FProblemCount 1 and FCurrentProblem 0 and leaves in
// FReply what follows it; a short reply changes nothing; a fault raises and changes nothing.
struct TProblemFields {
  std::string FReply;
  std::vector<TProblem> FProblems;
  int32_t FProblemCount = 0;
  int32_t FCurrentProblem = 0;
};

TReplyKind ParseProblemReply(TProblemFields& fields);

// Path and query of the two requests, to be put after the service's address.
std::string ProblemRequest(int32_t no);
// The seven result fields joined by "|". The page-given texts (user id, user rating and an
// estimate taken from the rating) are percent-encoded, "|" included: the query stays one
// value of one key on one request line (no CR, LF, blank, "&", "=" or "#" of theirs gets
// through), and the raw query holds exactly six "|", so a server that splits it before
// decoding sees seven fields. A server that decodes first turns a given "%7C" back into
// "|" and cannot tell it from a separator: the encoding does not keep fields apart for
// it. The figures use "." as decimal separator.
std::string ResultRequest(std::string_view userId, std::string_view userRating,
                          std::string_view estimate, const TTestResult& result);

// Every byte but the unreserved A-Z a-z 0-9 - . _ ~ as %XX.
std::string PercentEncode(std::string_view text);
