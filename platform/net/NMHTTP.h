#pragma once
// TNMHTTP: the form's HTTP component. It keeps the reply in memory (Body) and sends its GET
// through the proxy named by Proxy and ProxyPort when Proxy is not empty. The GET looks
// blocking: the caller's thread runs the message loop until the reply is whole.
//
// A GET started while an earlier one of this component still waits (a handler that the
// earlier GET dispatched asked again) cancels the earlier one, which raises THttpError
// Cancelled once control is back in it. Freeing the component cancels a GET in progress
// the same way. The settings the form resource gives (Port, ReportLevel, Header, the file
// modes) are kept and mean nothing more here.

#include <memory>
#include <string>

#include "platform/forms/Classes.h"
#include "platform/net/HttpClient.h"

class TClassRegistry;

class TNMHTTP : public TComponent {
 public:
  explicit TNMHTTP(TComponent* AOwner);
  ~TNMHTTP() override;

  // One GET of url; Body holds the reply afterwards (left as it was when the GET raises).
  void Get(const std::string& url);
  // Ends a GET in progress (it raises Cancelled); nothing when none runs.
  void Cancel();
  bool Busy() const;

  std::string Proxy;
  int ProxyPort = 0;
  std::string Body = "Default.htm";
  std::string Header = "Head.txt";
  int Port = 0;
  int ReportLevel = 0;
  bool InputFileMode = false;
  bool OutputFileMode = false;
  // Bounds of every GET (time-outs, size).
  THttpOptions Limits;

 private:
  // The client of the GET in progress; each GET has its own, held by its frame as well, so
  // a cancelled one outlives the request that replaced it.
  std::shared_ptr<THttpClient> active_;
};

// TNMHTTP for form resources: Port, ReportLevel, Body, Header, InputFileMode,
// OutputFileMode, Proxy, ProxyPort.
void RegisterNMHTTP(TClassRegistry& reg);
