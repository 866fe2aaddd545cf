#pragma once
// What the controls need to reach the service: the service's address (one setting shared by
// every control) and the user's proxy for web requests.
//
// The service address is the environment variable BADUK_SERVICE_URL when set, else the
// registry value "ServiceAddress" of HKEY_CURRENT_USER "\Software\Baduk\Settings", else
// http://127.0.0.1:8080. Only http and https addresses with a host are taken; a trailing
// "/" is dropped so that paths join with one.
//
// The proxy comes from HKEY_CURRENT_USER "\SOFTWARE\Microsoft\windows\CurrentVersion\Internet
// Settings": "ProxyEnable" (a 32-bit integer, 1 = on) and "ProxyServer", either host:port for
// every protocol or a list "proto=host:port;..." of which the "http" entry counts, wherever
// it stands. Every reading starts from no proxy, so a proxy switched off is off at once. A
// host without a port uses 80; a port that is not a number from 1 to 65535 is an error.

#include <optional>
#include <stdexcept>
#include <string>

namespace shell {

class ESettingsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TProxy {
  std::string Host;
  int Port = 80;
};

// The service address without a trailing "/"; raises ESettingsError for one that is not an
// http or https address with a host, or holds blanks or control bytes.
std::string ServiceAddress();
// The same check on any address the controls are asked to fetch.
void CheckWebAddress(const std::string& url);

// The proxy to use for web requests, or none.
std::optional<TProxy> ReadProxySettings();
// The reading of one ProxyServer text (exposed for tests).
std::optional<TProxy> ParseProxyServer(const std::string& text);

inline constexpr const char* kInternetSettingsKey =
    "\\SOFTWARE\\Microsoft\\windows\\CurrentVersion\\Internet Settings";
inline constexpr const char* kBadukSettingsKey = "\\Software\\Baduk\\Settings";

}  // namespace shell
