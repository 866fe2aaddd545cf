#pragma once
// A GET that looks blocking: it returns when the whole reply is in, and while it waits the
// calling thread runs the message loop (paints, clicks, timer ticks go on), woken by the
// transfer's own descriptors rather than by polling. Under a virtual clock the transfer
// counts as real work in flight, so timers tick as real time passes (see WindowSystem.h).
//
// Only http and https, also after redirects. The proxy is given explicitly; the
// environment's proxy variables are never used. Transport failures, replies outside
// 200..299, bodies shorter than announced, bodies over the size limit, time-outs and
// cancellation all raise THttpError. Time-outs are real milliseconds on every clock.

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/windows/WindowSystem.h"

struct THttpOptions {
  std::string ProxyHost;  // empty: straight to the server
  int ProxyPort = 0;      // with a host: 1..65535, else the GET fails
  long ConnectTimeoutMs = 15000;
  long TotalTimeoutMs = 120000;
  std::size_t MaxBodyBytes = 32u << 20;
  int MaxRedirects = 5;
};

class THttpError : public std::runtime_error {
 public:
  enum TKind { Transport, Status, ShortBody, TooLarge, TimedOut, Cancelled };
  THttpError(TKind kind, int status, const std::string& what)
      : std::runtime_error(what), kind_(kind), status_(status) {}
  TKind Kind() const { return kind_; }
  int StatusCode() const { return status_; }  // the server's status for Status, else 0

 private:
  TKind kind_;
  int status_;
};

class THttpClient {
 public:
  // Runs on sys's thread; sys must outlive the client.
  explicit THttpClient(TWindowSystem& sys);
  // A GET still running (the client went inside a handler the GET dispatched) is
  // cancelled: it raises THttpError Cancelled once control is back in it.
  ~THttpClient();
  THttpClient(const THttpClient&) = delete;
  THttpClient& operator=(const THttpClient&) = delete;

  // The body of the reply to a GET of url. Throws std::invalid_argument for an address
  // that is not http or https, std::logic_error when a GET of this client is already
  // running (one inside a handler dispatched by the first), THttpError as above.
  std::string Get(const std::string& url, const THttpOptions& options = {});
  // Ends the running GET (from a handler it dispatched): it raises Cancelled, as it does
  // when the loop is told to quit while it waits.
  void Cancel();
  bool Busy() const { return static_cast<bool>(current_); }

 private:
  struct TTransfer;
  TWindowSystem& sys_;
  std::shared_ptr<TTransfer> current_;
};
