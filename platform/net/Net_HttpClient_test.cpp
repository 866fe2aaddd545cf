// The GET against a small server on loopback started by the test: replies, failures, the
// proxy, cancellation, and the loop (and its clock) running while the reply comes.

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/net/HttpClient.h"
#include "platform/windows/WindowsTestSupport.h"

namespace {

using namespace std::chrono_literals;

// A server on a free loopback port, serving until the test ends.
class TServer {
 public:
  // Binds a free port on loopback first, so Url is known before serving starts, then waits until
  // the server runs so that no test can connect before it listens.
  TServer() {
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(1ms);
  }
  // stop makes listen_after_bind return so the join ends; a handler still running (such as /stall)
  // holds this up until it returns.
  ~TServer() {
    server_.stop();
    thread_.join();
  }
  httplib::Server& operator*() { return server_; }
  httplib::Server* operator->() { return &server_; }
  int Port() const { return port_; }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  // Declared after server_, so the thread that uses server_ starts only once server_ exists.
  std::thread thread_;
};

// The window system on a virtual clock, and the server with its pages.
class NetHttp : public WindowsFixture {
 protected:
  NetHttp() {
    server_->Get("/hello", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("안녕 hello", "text/plain");
    });
    server_->Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("not here", "text/plain");
    });
    // The provider writes 10 bytes at offset 0 and returns false for the next call, so the
    // connection closes with 90 of the 100 announced bytes unsent; the test expects ShortBody for
    // it.
    server_->Get("/short", [](const httplib::Request&, httplib::Response& res) {
      // Announces 100 bytes, sends 10 and hangs up.
      res.set_content_provider(100, "text/plain", [](size_t offset, size_t, httplib::DataSink& sink) {
        if (offset > 0) return false;
        sink.write("0123456789", 10);
        return true;
      });
    });
    // 5000 bytes against the 1000-byte MaxBodyBytes of the failure cases gives TooLarge.
    server_->Get("/big", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(5000, 'x'), "text/plain");
    });
    // The test expects this redirect to a non-HTTP scheme to end the GET as Transport.
    server_->Get("/toftp", [](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("ftp://127.0.0.1/file");
    });
    server_->Get("/slow", [](const httplib::Request&, httplib::Response& res) {
      std::this_thread::sleep_for(200ms);
      res.set_content("late", "text/plain");
    });
    // Waits up to 300 × 10 ms = 3 s, far beyond every time-out and cancel in the tests, but
    // returns at once when stop_ is set, so the server's stop need not wait the full time.
    server_->Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
      for (int i = 0; i < 300 && !stop_; ++i) std::this_thread::sleep_for(10ms);
      res.set_content("never mind", "text/plain");
    });
  }
  // Runs before the members are destroyed, so the /stall handler sees stop_ before the server is
  // stopped and joined.
  ~NetHttp() override { stop_ = true; }

  // Each WM_TIMER records the virtual time before onTick runs, so onTick sees ticks_.size()
  // counting the current tick (1 on the first).
  HWND TimerWindow(std::function<void()> onTick) {
    TWindowParams p;
    p.Proc = [this, onTick](HWND w, TMessage& m) {
      if (m.Msg == WM_TIMER) {
        ticks_.push_back(sys_->Now());
        if (onTick) onTick();
      }
      sys_->DefWindowProc(w, m);
    };
    return sys_->CreateWindow(p);
  }

  // Declared before server_ so it outlives the server thread that reads it.
  std::atomic<bool> stop_{false};
  TServer server_;
  std::vector<TMillis> ticks_;
};

TEST_F(NetHttp, AWholeReplyIsReturned) {
  THttpClient http(*sys_);
  EXPECT_EQ(http.Get(server_.Url("/hello")), "안녕 hello");
  EXPECT_FALSE(http.Busy());
  EXPECT_EQ(sys_->RealIoInFlight(), 0);
}

// Binding port 0 makes the system choose a free port, getsockname reads it back, and closing the
// socket without listening leaves a port where a connect is refused.
TEST_F(NetHttp, FailuresRaise) {
  // A port that nothing listens on: bind one, then let it go.
  int closedPort = 0;
  {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(getsockname(s, reinterpret_cast<sockaddr*>(&a), &len), 0);
    closedPort = ntohs(a.sin_port);
    close(s);
  }
  THttpOptions small;
  small.MaxBodyBytes = 1000;
  struct TCase {
    std::string Url;
    THttpOptions Options;
    THttpError::TKind Kind;
    int Status;
  };
  const std::vector<TCase> cases = {
      {server_.Url("/missing"), {}, THttpError::Status, 404},
      {server_.Url("/short"), {}, THttpError::ShortBody, 0},
      {server_.Url("/big"), small, THttpError::TooLarge, 0},
      {server_.Url("/toftp"), {}, THttpError::Transport, 0},
      {"http://127.0.0.1:" + std::to_string(closedPort) + "/", {}, THttpError::Transport, 0},
  };
  THttpClient http(*sys_);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Url);
    try {
      std::string body = http.Get(c.Url, c.Options);
      ADD_FAILURE() << "no error; body \"" << body << "\"";
    } catch (const THttpError& e) {
      EXPECT_EQ(e.Kind(), c.Kind) << e.what();
      EXPECT_EQ(e.StatusCode(), c.Status);
    }
    // Each failure, whatever its kind, must leave no real I/O behind.
    EXPECT_EQ(sys_->RealIoInFlight(), 0);
  }
  // URLs that are not http, including one with no scheme, are refused by std::invalid_argument
  // rather than by THttpError.
  for (const char* bad : {"ftp://127.0.0.1/x", "file:///etc/passwd", "127.0.0.1/x"})
    EXPECT_THROW(http.Get(bad), std::invalid_argument) << bad;
}

// The 150 ms total time-out ends the GET long before the 3 s stall would; the 2 s bound shows the
// time-out, not the handler, ended it.
TEST_F(NetHttp, ATimeOutBoundsAStalledReply) {
  THttpClient http(*sys_);
  THttpOptions o;
  o.TotalTimeoutMs = 150;
  const auto t0 = std::chrono::steady_clock::now();
  try {
    http.Get(server_.Url("/stall"), o);
    ADD_FAILURE() << "no time-out";
  } catch (const THttpError& e) {
    EXPECT_EQ(e.Kind(), THttpError::TimedOut) << e.what();
  }
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 2s);
}

// The proxy variables point at the proxy server, yet the first GET must reach the server directly;
// a request through a proxy carries the whole URL as its target, so one entry equal to the full
// URL shows that only the second GET went through it.
TEST_F(NetHttp, TheProxyIsTheOneGivenNeverTheEnvironments) {
  TServer proxy;
  std::vector<std::string> seen;
  std::mutex m;
  proxy->Get(".*", [&](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard<std::mutex> lock(m);
    seen.push_back(req.target);
    res.set_content("from the proxy", "text/plain");
  });
  const std::string proxyUrl = "http://127.0.0.1:" + std::to_string(proxy.Port());
  setenv("http_proxy", proxyUrl.c_str(), 1);
  setenv("HTTP_PROXY", proxyUrl.c_str(), 1);
  setenv("ALL_PROXY", proxyUrl.c_str(), 1);
  THttpClient http(*sys_);
  std::string direct = http.Get(server_.Url("/hello"));
  THttpOptions viaProxy;
  viaProxy.ProxyHost = "127.0.0.1";
  viaProxy.ProxyPort = proxy.Port();
  std::string proxied = http.Get(server_.Url("/hello"), viaProxy);
  unsetenv("http_proxy");
  unsetenv("HTTP_PROXY");
  unsetenv("ALL_PROXY");
  EXPECT_EQ(direct, "안녕 hello");
  EXPECT_EQ(proxied, "from the proxy");
  // The handler writes seen on the server's thread, so it is read under the same mutex.
  std::lock_guard<std::mutex> lock(m);
  EXPECT_EQ(seen, std::vector<std::string>{server_.Url("/hello")});
}

// A proxy port that no connection can reach fails the GET, before anything is sent.
TEST_F(NetHttp, AProxyPortOutsideThePortsFailsTheGet) {
  THttpClient http(*sys_);
  // Each port lies outside 1 to 65535: zero, negative, or too large.
  for (int port : {0, -1, 65536, 99999}) {
    SCOPED_TRACE(port);
    THttpOptions viaProxy;
    viaProxy.ProxyHost = "127.0.0.1";
    viaProxy.ProxyPort = port;
    try {
      http.Get(server_.Url("/hello"), viaProxy);
      ADD_FAILURE() << "no error";
    } catch (const THttpError& e) {
      EXPECT_EQ(e.Kind(), THttpError::Transport);
    }
  }
}

// With a 10 ms timer on the virtual clock and a 200 ms reply, the ticks show whether the clock
// moved with the real time spent waiting.
TEST_F(NetHttp, TheLoopRunsDuringASlowReplyOnRealTime) {
  HWND w = TimerWindow(nullptr);
  sys_->SetTimer(w, 1, 10);
  THttpClient http(*sys_);
  const auto t0 = std::chrono::steady_clock::now();
  std::string body = http.Get(server_.Url("/slow"));
  const double real = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_EQ(body, "late");
  // The reply took at least 200 ms of real time; the clock followed the real time waited
  // (time spent outside the wait on a loaded machine does not count, so only part of it is
  // sure), and the timer ticked on its exact times as far as the clock went, not once per
  // turn of the loop.
  EXPECT_GE(sys_->Now(), 100);
  EXPECT_LE(sys_->Now(), real + 1);
  // For example, Now = 150 needs at least 14 ticks; the +1 allows for the tick at 150 not yet
  // delivered.
  ASSERT_GE(ticks_.size() + 1, static_cast<std::size_t>(sys_->Now() / 10));
  EXPECT_LE(ticks_.size(), static_cast<std::size_t>(real / 10) + 1);
  // Tick i lands at exactly 10 × (i + 1): 10, 20, 30, and not at whatever time a turn of the loop
  // happened.
  for (std::size_t i = 0; i < ticks_.size(); ++i) EXPECT_EQ(ticks_[i], 10 * static_cast<TMillis>(i + 1));
}

// The Cancel on the third tick, about 30 ms of virtual time in, must end the stalled GET well
// within a second and leave the client ready for another GET.
TEST_F(NetHttp, CancelFromAHandlerEndsTheGet) {
  THttpClient http(*sys_);
  HWND w = TimerWindow([&] {
    if (ticks_.size() == 3) http.Cancel();
  });
  sys_->SetTimer(w, 1, 10);
  const auto t0 = std::chrono::steady_clock::now();
  try {
    http.Get(server_.Url("/stall"));
    ADD_FAILURE() << "not cancelled";
  } catch (const THttpError& e) {
    EXPECT_EQ(e.Kind(), THttpError::Cancelled) << e.what();
  }
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 1s);
  EXPECT_FALSE(http.Busy());
  // The client is free for the next request.
  EXPECT_EQ(http.Get(server_.Url("/hello")), "안녕 hello");
}

// A quit posted on the second tick ends the GET as Cancelled instead of being left for the GET to
// run on past.
TEST_F(NetHttp, AQuitDuringTheGetEndsIt) {
  THttpClient http(*sys_);
  HWND w = TimerWindow([&] {
    if (ticks_.size() == 2) sys_->PostQuitMessage(1);
  });
  sys_->SetTimer(w, 1, 10);
  try {
    http.Get(server_.Url("/stall"));
    ADD_FAILURE() << "the GET went on after the quit";
  } catch (const THttpError& e) {
    EXPECT_EQ(e.Kind(), THttpError::Cancelled) << e.what();
  }
  EXPECT_FALSE(http.Busy());
}

// The client is destroyed from inside its own Get; raw keeps the pointer used for the call, and
// the GET must still raise and leave no real I/O.
TEST_F(NetHttp, TheClientGoingInsideAHandlerCancelsItsGet) {
  auto http = std::make_unique<THttpClient>(*sys_);
  HWND w = TimerWindow([&] {
    if (ticks_.size() == 2) http.reset();
  });
  sys_->SetTimer(w, 1, 10);
  THttpClient* raw = http.get();
  EXPECT_THROW(raw->Get(server_.Url("/stall")), THttpError);
  EXPECT_EQ(http, nullptr);
  EXPECT_EQ(sys_->RealIoInFlight(), 0);
}

// On the first tick a nested Get on the same client raises std::logic_error naming "already
// running", while the outer GET still completes with its own reply.
TEST_F(NetHttp, ASecondGetInsideTheFirstIsAnError) {
  THttpClient http(*sys_);
  std::string inner;
  HWND w = TimerWindow([&] {
    if (ticks_.size() != 1) return;
    try {
      http.Get(server_.Url("/hello"));
    } catch (const std::logic_error& e) {
      inner = e.what();
    }
  });
  sys_->SetTimer(w, 1, 10);
  EXPECT_EQ(http.Get(server_.Url("/slow")), "late");
  EXPECT_NE(inner.find("already running"), std::string::npos) << inner;
}

}  // namespace
