#pragma once
// Shared by the tests that send a control's requests through a proxy: the proxy settings as
// the system's internet settings hold them, written into the registry the test uses, and
// the settings the controls' proxy pages run under.

#include <string>
#include <vector>

#include "platform/registry/Registry.h"
#include "shell/ServiceSettings.h"

// ProxyEnable and ProxyServer as given; false when the key cannot be made.
inline bool WriteProxySettings(int enable, const std::string& server) {
  TRegistry reg;
  if (!reg.OpenKey(shell::kInternetSettingsKey, true)) return false;
  reg.WriteInteger("ProxyEnable", enable);
  reg.WriteString("ProxyServer", server);
  reg.CloseKey();
  return true;
}

// The proxy pages of a control (pages/proxy*.html) and the settings each runs under, once
// per row. "proxy" runs under settings that name an http proxy (the service standing in for
// it, the page's address one that only the proxy reaches) and under settings that name none
// (the page's address the service's); "proxyerror" runs under settings whose port text is no
// number, so its call fails with the conversion error quoted here and nothing is fetched.
// Every other page runs with the proxy switched off. Port 1 stands for a proxy that must not
// be used: nothing answers there.
struct TProxyPageRun {
  int Enable;
  std::string Server;
  bool Proxied;       // every request goes through the proxy
  std::string Error;  // not empty: the call fails with this message and nothing is fetched
};

inline std::vector<TProxyPageRun> ProxyPageRuns(const std::string& page, int servicePort) {
  const std::string service = "127.0.0.1:" + std::to_string(servicePort);
  if (page == "proxy")
    return {{1, "ftp=127.0.0.1:1;http=" + service, true, ""},
            {1, "http=" + service + ";https=127.0.0.1:1", true, ""},
            {1, service, true, ""},
            // No proxy: the first "http" is the https entry's; "HTTP" is not "http"; off.
            {1, "https=127.0.0.1:1;http=127.0.0.1:1", false, ""},
            {1, "HTTP=127.0.0.1:1", false, ""},
            {0, "127.0.0.1:1", false, ""}};
  // The http entry without a port takes the ftp entry's ":": an empty port text. A bare
  // host, or an http entry without ":", is all port text.
  if (page == "proxyerror")
    return {{1, "http=127.0.0.1;ftp=" + service, false, "'' is not a valid integer value"},
            {1, "127.0.0.1", false, "'127.0.0.1' is not a valid integer value"},
            {1, "http=web", false, "'web' is not a valid integer value"}};
  return {{0, "127.0.0.1:1", false, ""}};
}
