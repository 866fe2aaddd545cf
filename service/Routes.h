#pragma once
// Endpoints of the sample service beyond the lectures: each control's endpoints are added by
// a function of their own (RankTestRoutes.cpp, DailyRoutes.cpp), called once when the service
// is made. A route owns every path that starts with its prefix.

#include <functional>
#include <string>
#include <vector>

namespace sample {

struct TRouteRequest {
  std::string Path;   // decoded, without host and query
  std::string Query;  // raw, as sent, without "?"
  std::string Target; // the request line's target as sent
};

struct TRouteReply {
  int Status = 200;
  std::string Body;
  std::string ContentType = "text/plain; charset=euc-kr";
  std::string Location;  // for redirects
};

using TRouteHandler = std::function<TRouteReply(const TRouteRequest&)>;

struct TRoute {
  std::string Prefix;
  TRouteHandler Handler;
};

class TRoutes {
 public:
  void Add(std::string prefix, TRouteHandler handler) {
    routes_.push_back({std::move(prefix), std::move(handler)});
  }
  const TRoute* Find(const std::string& path) const {
    for (const auto& r : routes_)
      if (path.rfind(r.Prefix, 0) == 0) return &r;
    return nullptr;
  }

 private:
  std::vector<TRoute> routes_;
};

// The rank test's problem and result endpoints.
void AddRankTestRoutes(TRoutes& routes);
// The daily problem's texts.
void AddDailyRoutes(TRoutes& routes);

// The fields of a rank test result report, from the q_result value as sent: split on the raw
// "|" first, then each field percent-decoded, so a field's own "%7C" stays inside it.
std::vector<std::string> ResultReportFields(const std::string& value);

}  // namespace sample
