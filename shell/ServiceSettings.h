#pragma once
// The controls' own settings, read here and nowhere else: the service's address (one setting
// shared by every control) and the agent's priming key; and the user's proxy for web
// requests.
//
// A setting is its environment variable when that is set and not empty, else its value in
// the registry key HKEY_CURRENT_USER "\Baduk\Settings", else its built-in default. That key
// lies beside "\Software", not below it: pages may have values written below "\Software\"
// (the agent's SetRegSvr does so, and every key the agent takes from a page is built below
// "\Software\"), so no page can change the controls' own settings.
//
// The service address: BADUK_SERVICE_URL, else "ServiceAddress", else http://127.0.0.1:8080.
// Only http and https addresses with a host are taken; a trailing "/" is dropped so that
// paths join with one.
//
// The agent's priming key: BADUK_AGENT_PRIMING_KEY, else "AgentPrimingKey", else
// "quietstonesgatherat"; it must be 19 lowercase ASCII letters.
//
// The proxy comes from HKEY_CURRENT_USER "\SOFTWARE\Microsoft\windows\CurrentVersion\Internet
// Settings": "ProxyEnable" (a 32-bit integer, 1 = on) and "ProxyServer", either host:port for
// every protocol or a list "proto=host:port;..." read by the system's own rules:
//  - a single value: the host is what stands before its first ":", the port all after it;
//    without a ":" the host is empty and the whole value is the port;
//  - a list: only the first "http" in the text is looked at, and it must begin "http=" (so
//    a list that begins with its https entry, or spells "HTTP=", names no proxy); the host
//    runs to the first ":" after it, the port from there to the first ";" (or the end);
//  - the port must be a decimal number (StrToInt), else the conversion error is raised, so
//    an entry without a port fails the whole call; nothing is trimmed.
// An empty host means no proxy. A reading that names none leaves none: a proxy switched off
// or dropped from the list is not used by the next request. A port outside 1..65535 with a
// host is an error (there is no such port to connect to).

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace shell {

class ESettingsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The component's Proxy and ProxyPort; an empty Host goes straight to the server.
struct TProxy {
  std::string Host;
  int Port = 0;
};

// One setting: the environment variable env when set and not empty, else the string value
// name of the settings key, else nothing. A value of another type raises ERegistryException.
std::optional<std::string> ReadSetting(const char* env, const char* name);

// The service address without a trailing "/"; raises ESettingsError for one that is not an
// http or https address with a host, or holds blanks or control bytes.
std::string ServiceAddress();

// The agent's priming key; raises ESettingsError for a setting that is not 19 lowercase
// ASCII letters.
std::string AgentPrimingKey();
inline constexpr std::string_view kDefaultAgentPrimingKey = "quietstonesgatherat";
bool IsValidPrimingKey(std::string_view key);
// The same check on any address the controls are asked to fetch.
void CheckWebAddress(const std::string& url);

// The proxy to use for web requests, or none; raises EConvertError for a port that is not
// a decimal number and ESettingsError for one outside 1..65535.
std::optional<TProxy> ReadProxySettings();
// The reading of one ProxyServer text (exposed for tests); none for a list without "http=".
std::optional<TProxy> ParseProxyServer(const std::string& text);

inline constexpr const char* kInternetSettingsKey =
    "\\SOFTWARE\\Microsoft\\windows\\CurrentVersion\\Internet Settings";
// The controls' own settings (see above), below HKEY_CURRENT_USER.
inline constexpr const char* kBadukSettingsKey = "\\Baduk\\Settings";

}  // namespace shell
