// The daily problem's texts under /daily/, in code page 949 with CR LF line ends:
//   today.txt       the day's problem (a capture, a pass reply, two lines sharing a first
//                   move with different replies, a near-correct line, a line ending on a reply)
//   second.txt      another problem, to replace the first
//   nocorrect.txt   a problem without a correct line, one branch starting on a setup stone
//   broken.txt      a text broken in its second branch
//   notdaily.txt    an error page served as 200
//   redirect-file.txt  a redirect to a file: address
//   redirect-ok.txt    a redirect to second.txt
//   slow.txt        today.txt after a pause of "pause=MS" (0..3000, default 800)
// Any other name is a 404.
#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "platform/text/CodePage.h"
#include "service/Routes.h"

namespace sample {
namespace {

// A point as the text writes it: "g" is line 1.
std::string Pt(int x, int y) { return {static_cast<char>('f' + x), static_cast<char>('f' + y)}; }

struct TBranchText {
  const char* Moves;  // "B5,6 W0,0 B2,2": colour, column, row; 0,0 a pass
  int Result;
  const char* Comment;
};

std::string Branches(std::initializer_list<TBranchText> list) {
  std::string out = std::to_string(list.size()) + "\r\n";
  for (const TBranchText& b : list) {
    std::string moves;
    int count = 0;
    const std::string line = b.Moves;
    std::size_t at = 0;
    while (at < line.size()) {
      const std::size_t end = std::min(line.find(' ', at), line.size());
      const std::string m = line.substr(at, end - at);
      const std::size_t comma = m.find(',');
      const int x = std::stoi(m.substr(1, comma - 1)), y = std::stoi(m.substr(comma + 1));
      moves += m[0] + std::string("[") + Pt(x, y) + "]\r\n";
      ++count;
      at = end + 1;
    }
    out += std::to_string(count) + "\r\n" + moves + std::to_string(b.Result) + "\r\n[" + b.Comment + "]";
    // Every branch comment ends its line; nothing follows the last problem.
    out += "\r\n";
  }
  return out;
}

struct TSetupText {
  int Code, X, Y;
};

std::string Problem(int no, int level, int kind, const char* comment, std::initializer_list<TSetupText> setup,
                    const std::string& branches) {
  std::string out = std::to_string(no) + "\r\n" + "dawn\r\n0\r\n" + std::to_string(level) + "\r\n" +
                    std::to_string(kind) + "\r\n[" + comment + "]\r\n";
  if (setup.size() == 0) {
    out += ")\r\n";
  } else {
    out += "(\r\n";
    for (const TSetupText& s : setup) out += std::to_string(s.Code) + "[" + Pt(s.X, s.Y) + "\r\n";
    out += ")\r\n";
  }
  return out + branches;
}

std::string Today() {
  const std::string branches = Branches({
      {"B5,6 W0,0 B2,2", 1, "흰 한 점을 따낸 뒤 2의 2로 두 눈을 만들어 삽니다."},
      {"B5,6 W0,0 B3,2", 2, "살기는 하지만 2의 2가 더 확실합니다."},
      {"B2,2 W3,2 B2,4", 0, "흰 3의 2로 눈이 하나뿐입니다."},
      {"B2,2 W5,6 B3,2", 0, "흰이 먼저 이어 흑이 잡힙니다."},
      {"B4,4 W3,2", 0, "흰이 급소를 차지해 흑이 죽습니다."},
  });
  return "1\r\n" + Problem(1212, 2, 2, "흑이 먼저 두어 귀의 흑을 살리십시오.\r\n[힌트] 따냄을 생각하십시오.",
                           {{2, 5, 5}, {1, 5, 4}, {1, 4, 5}, {1, 6, 5},
                            {1, 1, 3}, {1, 2, 3}, {1, 3, 3}, {1, 4, 3}, {1, 4, 2}, {1, 4, 1},
                            {2, 1, 5}, {2, 2, 5}, {2, 3, 5}, {2, 5, 3}, {2, 5, 2}, {2, 5, 1}, {2, 6, 4},
                            {5, 9, 9}, {6, 10, 9}, {65, 11, 11}},
                           branches);
}

std::string Second() {
  return "1\r\n" + Problem(1213, 4, 1, "백을 잡으십시오.", {{1, 7, 7}, {2, 7, 8}, {2, 8, 8}},
                           Branches({{"B6,8", 1, "한 수로 잡힙니다."}, {"B9,8", 0, "백이 달아납니다."}}));
}

std::string NoCorrect() {
  return "1\r\n" + Problem(1214, 0, 0, "정답이 없는 문제", {{1, 3, 3}},
                           Branches({{"B4,4 W5,5", 2, "비슷합니다."}, {"B3,3", 0, "돌 위의 수"}}));
}

std::string Broken() {
  // The second branch's result is not a number.
  return "1\r\n1215\r\ndawn\r\n0\r\n1\r\n0\r\n[깨진 문제]\r\n)\r\n2\r\n1\r\nB[kk]\r\n1\r\n[좋습니다.]\r\n1\r\nB[ll]\r\n"
         "정답\r\n[틀린 줄]\r\n";
}

int Pause(const std::string& query) {
  const std::size_t at = query.find("pause=");
  if (at == std::string::npos) return 800;
  int ms = 0;
  for (std::size_t i = at + 6; i < query.size() && query[i] >= '0' && query[i] <= '9' && ms <= 3000; ++i)
    ms = ms * 10 + (query[i] - '0');
  return std::min(ms, 3000);
}

}  // namespace

void AddDailyRoutes(TRoutes& routes) {
  routes.Add("/daily/", [](const TRouteRequest& r) {
    const std::string name = r.Path.substr(7);
    TRouteReply reply;
    auto text = [&reply](const std::string& utf8) { reply.Body = Utf8ToCp949(utf8); };
    if (name == "today.txt") {
      text(Today());
    } else if (name == "second.txt") {
      text(Second());
    } else if (name == "nocorrect.txt") {
      text(NoCorrect());
    } else if (name == "broken.txt") {
      text(Broken());
    } else if (name == "notdaily.txt") {
      reply.ContentType = "text/html";
      reply.Body = "<html><body>maintenance</body></html>\r\n";
    } else if (name == "redirect-file.txt") {
      reply.Status = 302;
      reply.Location = "file:///etc/hostname";
    } else if (name == "redirect-ok.txt") {
      reply.Status = 302;
      reply.Location = "/daily/second.txt";
    } else if (name == "slow.txt") {
      std::this_thread::sleep_for(std::chrono::milliseconds(Pause(r.Query)));
      text(Today());
    } else {
      reply.Status = 404;
      reply.ContentType = "text/html";
      reply.Body = "<html><body>404 Not Found</body></html>\r\n";
    }
    return reply;
  });
}

}  // namespace sample
