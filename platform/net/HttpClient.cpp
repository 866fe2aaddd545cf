#include "platform/net/HttpClient.h"

#include <curl/curl.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <set>

#include "platform/text/AsciiCase.h"

namespace {

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
      throw std::runtime_error("HTTP: libcurl cannot start");
  });
}

bool HttpScheme(const std::string& url) {
  const std::string head = AsciiLowerText(std::string_view(url).substr(0, 8));
  return head.rfind("http://", 0) == 0 || head.rfind("https://", 0) == 0;
}

}  // namespace

// One GET in flight: its libcurl handles, the descriptors it has given the loop, and how
// it ended. Shared with the Get frame, so the client may go while the GET runs.
struct THttpClient::TTransfer {
  TWindowSystem& Sys;
  CURLM* Multi = nullptr;
  CURL* Easy = nullptr;
  int TimerFd = -1;
  std::set<int> Sockets;  // registered with the loop
  std::string Body;
  std::size_t MaxBody = 0;
  bool TooLarge = false;
  bool Done = false;
  CURLcode Result = CURLE_OK;
  bool Cancelled = false;
  bool ClientGone = false;
  char ErrorText[CURL_ERROR_SIZE] = {};

  explicit TTransfer(TWindowSystem& sys) : Sys(sys) {}

  ~TTransfer() {
    // Taking the handle out closes its sockets through the socket callback; whatever is
    // still registered goes before the numbers can be reused.
    if (Multi && Easy) curl_multi_remove_handle(Multi, Easy);
    for (int s : Sockets) Sys.RemoveFd(s);
    if (Easy) curl_easy_cleanup(Easy);
    if (Multi) curl_multi_cleanup(Multi);
    if (TimerFd >= 0) {
      Sys.RemoveFd(TimerFd);
      close(TimerFd);
    }
  }

  // The request's options on the handles, and the timer descriptor in the loop's wait.
  void Configure(const std::string& url, const THttpOptions& options) {
    CURL* e = Easy;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(options.MaxRedirects));
    // An empty proxy also keeps libcurl from taking one from the environment.
    curl_easy_setopt(e, CURLOPT_PROXY, options.ProxyHost.c_str());
    if (!options.ProxyHost.empty()) {
      curl_easy_setopt(e, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
      curl_easy_setopt(e, CURLOPT_PROXYPORT, static_cast<long>(options.ProxyPort));
    }
    curl_easy_setopt(e, CURLOPT_NOPROXY, "");
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, options.ConnectTimeoutMs);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, options.TotalTimeoutMs);
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.MaxBodyBytes));
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, ErrorText);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &TTransfer::Write);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
    curl_multi_setopt(Multi, CURLMOPT_SOCKETFUNCTION, &TTransfer::Socket);
    curl_multi_setopt(Multi, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(Multi, CURLMOPT_TIMERFUNCTION, &TTransfer::Timer);
    curl_multi_setopt(Multi, CURLMOPT_TIMERDATA, this);
    Sys.AddFd(TimerFd, fdRead, [this](int fd, unsigned) {
      std::uint64_t expirations;
      [[maybe_unused]] ssize_t n = read(fd, &expirations, sizeof expirations);
      Act(CURL_SOCKET_TIMEOUT, 0);
    });
  }

  // The outcome of a finished (or abandoned) GET as the error it raises, if any.
  void ThrowOnFailure(const std::string& url, const THttpOptions& options) const {
    if (Cancelled) throw THttpError(THttpError::Cancelled, 0, "HTTP: the request was cancelled: " + url);
    if (!Done) throw THttpError(THttpError::Cancelled, 0, "HTTP: the message loop quit during the request: " + url);
    if (TooLarge || Result == CURLE_FILESIZE_EXCEEDED)
      throw THttpError(THttpError::TooLarge, 0,
                       "HTTP: the reply is larger than " + std::to_string(options.MaxBodyBytes) + " bytes: " + url);
    if (Result == CURLE_OPERATION_TIMEDOUT)
      throw THttpError(THttpError::TimedOut, 0, "HTTP: the request timed out: " + url);
    if (Result == CURLE_PARTIAL_FILE)
      throw THttpError(THttpError::ShortBody, 0, "HTTP: the reply ended before its announced length: " + url);
    if (Result != CURLE_OK) {
      std::string why = ErrorText[0] ? ErrorText : curl_easy_strerror(Result);
      throw THttpError(THttpError::Transport, 0, "HTTP: " + why + ": " + url);
    }
    long status = 0;
    curl_easy_getinfo(Easy, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299)
      throw THttpError(THttpError::Status, static_cast<int>(status),
                       "HTTP: the server answered " + std::to_string(status) + ": " + url);
    curl_off_t announced = -1;
    if (curl_easy_getinfo(Easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) == CURLE_OK && announced >= 0 &&
        static_cast<curl_off_t>(Body.size()) < announced)
      throw THttpError(THttpError::ShortBody, 0, "HTTP: the reply ended before its announced length: " + url);
  }

  void Act(curl_socket_t s, int flags) {
    int running = 0;
    curl_multi_socket_action(Multi, s, flags, &running);
    int left = 0;
    while (CURLMsg* m = curl_multi_info_read(Multi, &left))
      if (m->msg == CURLMSG_DONE && m->easy_handle == Easy) {
        Done = true;
        Result = m->data.result;
      }
  }

  static size_t Write(char* data, size_t size, size_t n, void* self) {
    auto* t = static_cast<TTransfer*>(self);
    const size_t bytes = size * n;
    if (t->Body.size() + bytes > t->MaxBody) {
      t->TooLarge = true;
      return 0;  // ends the transfer with a write error
    }
    t->Body.append(data, bytes);
    return bytes;
  }

  static int Socket(CURL*, curl_socket_t s, int what, void* self, void*) {
    auto* t = static_cast<TTransfer*>(self);
    if (what == CURL_POLL_REMOVE) {
      t->Sys.RemoveFd(s);
      t->Sockets.erase(s);
      return 0;
    }
    unsigned events = 0;
    if (what == CURL_POLL_IN || what == CURL_POLL_INOUT) events |= fdRead;
    if (what == CURL_POLL_OUT || what == CURL_POLL_INOUT) events |= fdWrite;
    t->Sys.AddFd(s, events, [t](int fd, unsigned ready) {
      int flags = 0;
      if (ready & fdRead) flags |= CURL_CSELECT_IN;
      if (ready & fdWrite) flags |= CURL_CSELECT_OUT;
      if (ready & fdError) flags |= CURL_CSELECT_ERR;
      t->Act(fd, flags);
    });
    t->Sockets.insert(s);
    return 0;
  }

  // libcurl's own time-outs and retries run on a real-time timer descriptor in the same
  // wait as the sockets.
  static int Timer(CURLM*, long ms, void* self) {
    auto* t = static_cast<TTransfer*>(self);
    itimerspec spec{};
    if (ms >= 0) {
      spec.it_value.tv_sec = ms / 1000;
      spec.it_value.tv_nsec = (ms % 1000) * 1000000L;
      if (ms == 0) spec.it_value.tv_nsec = 1;  // now: a zero value would disarm it
    }
    timerfd_settime(t->TimerFd, 0, &spec, nullptr);
    return 0;
  }
};

THttpClient::THttpClient(TWindowSystem& sys) : sys_(sys) { GlobalInit(); }

THttpClient::~THttpClient() {
  if (current_) {
    current_->Cancelled = true;
    current_->ClientGone = true;
  }
}

void THttpClient::Cancel() {
  if (current_) current_->Cancelled = true;
}

std::string THttpClient::Get(const std::string& address, const THttpOptions& opts) {
  // Copies: the caller's strings may belong to an object that goes during the GET.
  const std::string url = address;
  const THttpOptions options = opts;
  if (!HttpScheme(url)) throw std::invalid_argument("HTTP: not an http or https address: " + url);
  if (current_) throw std::logic_error("HTTP: a GET of this client is already running");
  // No connection can reach a port outside these; libcurl would try a port of its own.
  if (!options.ProxyHost.empty() && (options.ProxyPort < 1 || options.ProxyPort > 65535))
    throw THttpError(THttpError::Transport, 0,
                     "HTTP: cannot connect to the proxy " + options.ProxyHost + " on port " +
                         std::to_string(options.ProxyPort) + ": " + url);
  auto t = std::make_shared<TTransfer>(sys_);
  t->MaxBody = options.MaxBodyBytes;
  t->TimerFd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  t->Multi = curl_multi_init();
  t->Easy = curl_easy_init();
  if (t->TimerFd < 0 || !t->Multi || !t->Easy) throw THttpError(THttpError::Transport, 0, "HTTP: no resources for a request");

  t->Configure(url, options);

  // The whole GET counts as real work: the resolver may run with no socket to show.
  struct TRealIo {
    TWindowSystem& Sys;
    explicit TRealIo(TWindowSystem& s) : Sys(s) { Sys.BeginRealIo(); }
    ~TRealIo() { Sys.EndRealIo(); }
  } realIo(t->Sys);
  if (curl_multi_add_handle(t->Multi, t->Easy) != CURLM_OK)
    throw THttpError(THttpError::Transport, 0, "HTTP: the request cannot start");
  current_ = t;
  // The client may go inside the loop (a handler frees its owner): from here on only t
  // and locals are touched until it is known that the client is still there.
  try {
    t->Sys.RunModal([&t] { return t->Done || t->Cancelled; });
  } catch (...) {
    if (!t->ClientGone) current_.reset();
    throw;
  }
  if (!t->ClientGone) current_.reset();
  t->ThrowOnFailure(url, options);
  return std::move(t->Body);
}
