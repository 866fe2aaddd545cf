// The rank test's two endpoints:
//
//   /lecture/speed_sl_testQ.asp?q_num=N   one problem for every number N from 1 to 999:
//       61  a four-choice problem (choice 3 is right) with setup stones and the letter "A";
//       62  a sequence problem of two moves (B at c,c, then W at c,d) with setup stones and
//           the letter "B" on the first answer point;
//       any other N: generated. Odd N are four-choice problems whose right choice is
//       (N mod 4) + 1; even N are sequence problems of (N mod 3) + 1 moves on the points
//       (3 + k, 4 + N mod 10), k = 0, 1, .., listed White first, and the letter "a" on the
//       first of them; every problem has TimeCode 0 (60 seconds) except
//       where N mod 5 is 4, which has TimeCode 1 (120 seconds).
//       A number outside 1..999, or no number, is answered "00".
//   /lecture/speed_sl_testA.asp?q_result=F1|..|F7   the result report. The query is split on
//       the raw "|" before any field is decoded, so a "%7C" inside a field stays in it. The
//       reply is "OK" and the seven decoded fields, one a line; a report whose user id
//       (field 1, decoded) is "fail-report" is answered with status 500; a report without
//       exactly seven fields with status 400.
//
// Fault switches: the same two paths under /rankfault/<switch>/ (give the service address
// as BASE/rankfault/<switch>):
//   zero     every problem request is answered "00"
//   none     every problem request is answered "##"
//   500      status 500 with an error page, for both endpoints
//   garbled  a reply that breaks off in its header ("61\r\n0\r\nquestion")
//   badtime  the problem with TimeCode -1
//   hugetime the problem with TimeCode 100000
//   kind2    the problem as a sequence problem of kind 2
//   slow     the right reply after 1200 ms of real time
//
// Every request is in the service's request log.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/text/CodePage.h"
#include "service/Routes.h"

namespace sample {
namespace {

constexpr const char* kProblemPath = "/lecture/speed_sl_testQ.asp";
constexpr const char* kResultPath = "/lecture/speed_sl_testA.asp";
constexpr const char* kFaultPrefix = "/rankfault/";

std::string K(const char* utf8) { return Utf8ToCp949(utf8); }

// The value of key in a raw query, as sent.
bool QueryValue(const std::string& query, const std::string& key, std::string& out) {
  std::size_t at = 0;
  while (at <= query.size()) {
    const std::size_t end = query.find('&', at);
    const std::string part = query.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (part.rfind(key + "=", 0) == 0) {
      out = part.substr(key.size() + 1);
      return true;
    }
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return false;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string PercentDecode(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && HexDigit(s[i + 1]) >= 0 &&
        HexDigit(s[i + 2]) >= 0) {
      out += static_cast<char>(HexDigit(s[i + 1]) * 16 + HexDigit(s[i + 2]));
      i += 2;
    } else if (s[i] == '+') {
      out += ' ';
    } else {
      out += s[i];
    }
  }
  return out;
}

struct TSampleProblem {
  int No = 0;
  int Kind = 0;
  std::string Question;
  int TimeCode = 0;
  int Category = 0;
  int Theme = 0;
  std::vector<std::string> Setup;  // "code[cr"
  std::vector<std::string> Choices;
  int Correct = 1;
  std::vector<std::string> Moves;  // "B[cd"
  std::string Comment;
};

std::string Letter(int n) { return std::string(1, static_cast<char>('a' + n - 1)); }

std::string Point(int code, int x, int y) { return std::to_string(code) + "[" + Letter(x) + Letter(y); }
std::string Move(char color, int x, int y) { return std::string(1, color) + "[" + Letter(x) + Letter(y); }

TSampleProblem MakeProblem(int n) {
  TSampleProblem p;
  p.No = n;
  p.Category = n % 3;
  p.Theme = n % 8;
  p.TimeCode = n % 5 == 4 ? 1 : 0;
  if (n == 61) {
    p.Kind = 0;
    p.Question = K("흑이 둘 곳으로 가장 좋은 곳은 어디입니까?");
    p.Setup = {Point(1, 4, 4), Point(1, 16, 4), Point(2, 4, 16), Point(2, 16, 16), Point(2, 10, 4), Point(65, 10, 10)};
    p.Choices = {K("우상귀 걸침"), K("좌하귀 걸침"), K("A의 천원"), K("우하귀 삼삼")};
    p.Correct = 3;
    p.Comment = K("천원이 흑돌 두 점을 살리며 중앙을 지배합니다.");
    return p;
  }
  if (n == 62) {
    p.Kind = 1;
    p.Question = K("흑선, B로 시작하는 정해 수순을 입력하세요.");
    p.Setup = {Point(2, 4, 3), Point(2, 5, 4), Point(1, 4, 4), Point(1, 3, 5), Point(66, 3, 3)};
    p.Moves = {Move('B', 3, 3), Move('W', 3, 4)};
    p.Comment = K("B의 붙임이 급소입니다.");
    return p;
  }
  if (n % 2 == 1) {
    p.Kind = 0;
    p.Question = K("문제 ") + std::to_string(n) + K(": 다음 중 올바른 것은?");
    p.Setup = {Point(1, 3 + n % 7, 3 + n % 5), Point(2, 10 + n % 6, 12 + n % 4)};
    for (int c = 1; c <= 4; ++c) p.Choices.push_back(K("보기 ") + std::to_string(c));
    p.Correct = n % 4 + 1;
    p.Comment = K("해설입니다.");
    return p;
  }
  p.Kind = 1;
  p.Question = K("문제 ") + std::to_string(n) + K(": 정해 수순을 입력하세요.");
  const int row = 4 + n % 10;
  p.Setup = {Point(2, 15, row), Point(1, 16, row), Point(97, 3, row)};
  // The colours listed start with White: only the points of an answer count.
  for (int k = 0; k < n % 3 + 1; ++k) p.Moves.push_back(Move(k % 2 == 0 ? 'W' : 'B', 3 + k, row));
  p.Comment = K("해설입니다.");
  return p;
}

std::string ProblemText(const TSampleProblem& p) {
  const std::string nl = "\r\n";
  std::string t = std::to_string(p.No) + nl + std::to_string(p.Kind) + nl + p.Question + nl +
                  std::to_string(p.TimeCode) + nl + std::to_string(p.Category) + nl + std::to_string(p.Theme) + nl;
  if (p.Setup.empty()) {
    t += ")" + nl;
  } else {
    t += "(" + nl;
    for (const auto& s : p.Setup) t += s + nl;
    t += ")" + nl;
  }
  if (p.Kind == 0) {
    for (const auto& c : p.Choices) t += c + nl;
    t += std::to_string(p.Correct) + nl;
  } else {
    t += std::to_string(p.Moves.size()) + nl;
    for (const auto& m : p.Moves) t += m + nl;
  }
  t += "[" + p.Comment + "]" + nl;
  t += "0" + nl;
  return t;
}

TRouteReply ServerError() {
  TRouteReply r;
  r.Status = 500;
  r.ContentType = "text/html";
  r.Body = "<html><body><h1>500 Internal Server Error</h1></body></html>";
  return r;
}

TRouteReply ProblemReply(const std::string& query, const std::string& fault) {
  if (fault == "500") return ServerError();
  if (fault == "slow") std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  TRouteReply r;
  if (fault == "zero") {
    r.Body = "00";
    return r;
  }
  if (fault == "none") {
    r.Body = "##";
    return r;
  }
  std::string value;
  int n = 0;
  if (!QueryValue(query, "q_num", value) || value.empty() || value.size() > 3) {
    r.Body = "00";
    return r;
  }
  for (const char c : value) {
    if (c < '0' || c > '9') {
      r.Body = "00";
      return r;
    }
    n = n * 10 + (c - '0');
  }
  if (n < 1) {
    r.Body = "00";
    return r;
  }
  if (fault == "garbled") {
    r.Body = std::to_string(n) + "\r\n0\r\nquestion";
    return r;
  }
  TSampleProblem p = MakeProblem(n);
  if (fault == "badtime") p.TimeCode = -1;
  if (fault == "hugetime") p.TimeCode = 100000;
  if (fault == "kind2") {
    p.Kind = 2;
    p.Choices.clear();
    p.Moves = {Move('B', 3, 3)};
  }
  r.Body = ProblemText(p);
  return r;
}

}  // namespace

std::vector<std::string> ResultReportFields(const std::string& value) {
  // Split on the raw separators first: a field's own "%7C" stays inside it.
  std::vector<std::string> fields;
  std::size_t at = 0;
  for (;;) {
    const std::size_t bar = value.find('|', at);
    fields.push_back(PercentDecode(value.substr(at, bar == std::string::npos ? std::string::npos : bar - at)));
    if (bar == std::string::npos) break;
    at = bar + 1;
  }
  return fields;
}

namespace {

TRouteReply ResultReply(const std::string& query, const std::string& fault) {
  if (fault == "500") return ServerError();
  TRouteReply r;
  std::string value;
  if (!QueryValue(query, "q_result", value)) {
    r.Status = 400;
    r.Body = "no result";
    return r;
  }
  const std::vector<std::string> fields = ResultReportFields(value);
  if (fields.size() != 7) {
    r.Status = 400;
    r.Body = "expected 7 fields, got " + std::to_string(fields.size());
    return r;
  }
  if (fields[0] == "fail-report") return ServerError();
  r.Body = "OK\n";
  for (const auto& f : fields) r.Body += f + "\n";
  return r;
}

TRouteReply Dispatch(const std::string& path, const std::string& query, const std::string& fault) {
  if (path == kProblemPath) return ProblemReply(query, fault);
  if (path == kResultPath) return ResultReply(query, fault);
  TRouteReply r;
  r.Status = 404;
  r.ContentType = "text/html";
  r.Body = "<html><body><h1>404 Not Found</h1></body></html>";
  return r;
}

}  // namespace

void AddRankTestRoutes(TRoutes& routes) {
  routes.Add("/lecture/speed_sl_test", [](const TRouteRequest& req) { return Dispatch(req.Path, req.Query, ""); });
  routes.Add(kFaultPrefix, [](const TRouteRequest& req) {
    const std::string rest = req.Path.substr(std::string(kFaultPrefix).size());
    const std::size_t slash = rest.find('/');
    if (slash == std::string::npos) return Dispatch("", req.Query, "");
    return Dispatch(rest.substr(slash), req.Query, rest.substr(0, slash));
  });
}

}  // namespace sample
