#include "shell/ServiceSettings.h"

#include <cctype>
#include <cstdlib>

#include "platform/registry/Registry.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/Convert.h"

namespace shell {

void CheckWebAddress(const std::string& url) {
  const std::string lower = AsciiLowerText(url);
  std::size_t rest = 0;
  if (lower.rfind("http://", 0) == 0) rest = 7;
  else if (lower.rfind("https://", 0) == 0) rest = 8;
  else throw ESettingsError("\"" + url + "\" is not an http or https address");
  if (rest >= url.size() || url[rest] == '/' || url[rest] == ':')
    throw ESettingsError("\"" + url + "\" names no host");
  for (const char c : url) {
    const auto b = static_cast<unsigned char>(c);
    if (b <= 0x20 || b == 0x7F) throw ESettingsError("the address holds a blank or a control byte");
  }
}

std::optional<std::string> ReadSetting(const char* env, const char* name) {
  if (const char* v = std::getenv(env); v && *v) return std::string(v);
  TRegistry reg;
  if (reg.OpenKeyReadOnly(kBadukSettingsKey) && reg.ValueExists(name)) return reg.ReadString(name);
  return std::nullopt;
}

std::string ServiceAddress() {
  std::string url = ReadSetting("BADUK_SERVICE_URL", "ServiceAddress").value_or("http://127.0.0.1:8080");
  while (!url.empty() && url.back() == '/') url.pop_back();
  CheckWebAddress(url);
  return url;
}

bool IsValidPrimingKey(std::string_view key) {
  if (key.size() != 19) return false;
  for (const char c : key)
    if (c < 'a' || c > 'z') return false;
  return true;
}

std::string AgentPrimingKey() {
  const std::string key =
      ReadSetting("BADUK_AGENT_PRIMING_KEY", "AgentPrimingKey").value_or(std::string(kDefaultAgentPrimingKey));
  if (!IsValidPrimingKey(key))
    throw ESettingsError("the agent's priming key setting must be 19 lowercase letters");
  return key;
}

std::optional<TProxy> ParseProxyServer(const std::string& text) {
  TProxy proxy;
  std::string port;
  if (text.find('=') == std::string::npos) {
    const std::size_t colon = text.find(':');
    if (colon != std::string::npos) proxy.Host = text.substr(0, colon);
    port = colon == std::string::npos ? text : text.substr(colon + 1);
  } else {
    const std::size_t at = text.find("http");
    if (at == std::string::npos || text.compare(at, 5, "http=") != 0) return std::nullopt;
    const std::string rest = text.substr(at + 5);
    const std::size_t semicolon = rest.find(';'), colon = rest.find(':');
    if (colon != std::string::npos) proxy.Host = rest.substr(0, colon);
    // The first ":" may lie beyond the first ";" (an entry without a port): no port then.
    const std::size_t from = colon == std::string::npos ? 0 : colon + 1;
    const std::size_t to = semicolon == std::string::npos ? rest.size() : semicolon;
    if (to > from) port = rest.substr(from, to - from);
  }
  proxy.Port = StrToInt(port);
  return proxy;
}

std::optional<TProxy> ReadProxySettings() {
  TRegistry reg;
  if (!reg.OpenKeyReadOnly(kInternetSettingsKey)) return std::nullopt;
  if (!reg.ValueExists("ProxyEnable") || reg.GetDataType("ProxyEnable") != TRegDataType::rdInteger ||
      reg.ReadInteger("ProxyEnable") != 1)
    return std::nullopt;
  if (!reg.ValueExists("ProxyServer")) return std::nullopt;
  const TRegDataType t = reg.GetDataType("ProxyServer");
  if (t != TRegDataType::rdString && t != TRegDataType::rdExpandString) return std::nullopt;
  const std::string server = reg.ReadString("ProxyServer");
  if (server.empty()) return std::nullopt;
  return ParseProxyServer(server);
}

}  // namespace shell
