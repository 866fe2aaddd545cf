#include "shell/ServiceSettings.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "platform/registry/Registry.h"
#include "platform/text/Convert.h"

namespace shell {
namespace {

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_ = std::filesystem::temp_directory_path() / ("settings_test_" + std::to_string(::getpid()) + ".db");
    ::setenv("BADUK_REGISTRY", db_.c_str(), 1);
    ::unsetenv("BADUK_SERVICE_URL");
    RegCloseDatabase();
  }
  void TearDown() override {
    RegCloseDatabase();
    ::unsetenv("BADUK_REGISTRY");
    std::filesystem::remove(db_);
  }
  std::filesystem::path db_;
};

// Each text worked by hand from the reading's rules: a single value splits at its first
// ":"; in a list only the first "http" counts and must read "http=", the host runs to the
// first ":" after it and the port to the first ";" after that.
TEST(ProxyServer, TextsReadByTheSystemsRules) {
  const struct {
    const char* text;
    const char* host;  // null: no proxy named
    int port;
  } cases[] = {
      {"proxy.local:8080", "proxy.local", 8080},
      {"ftp=f:21;http=web:3128", "web", 3128},  // the http entry after another
      {"http=web:3128;ftp=f:21", "web", 3128},
      {"https=s:443;http=web:3128", nullptr, 0},  // the first "http" is the https entry's
      {"HTTP=web:81;https=s:443", nullptr, 0},    // "HTTP" is not "http"; then https again
      {"HTTP=web:81", nullptr, 0},
      {"ftp=http.example:21;http=web:3128", nullptr, 0},  // only the first "http" is tried
      {"https=s:443;ftp=f:21", nullptr, 0},
      {" http = web : 8000 ", nullptr, 0},  // nothing is trimmed: "http " is no "http="
      {"8080", "", 8080},                   // no ":": no host, the whole value the port
      {"http=8080", "", 8080},
      {"http=:3128", "", 3128},
      {":0", "", 0},  // no host: the port is never used
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto p = ParseProxyServer(c.text);
    ASSERT_EQ(p.has_value(), c.host != nullptr);
    if (!p) continue;
    EXPECT_EQ(p->Host, c.host);
    EXPECT_EQ(p->Port, c.port);
  }
  // A port text that is not a decimal number is the conversion error, which quotes it.
  const struct {
    const char* text;
    const char* message;
  } bad[] = {
      {"proxy.local", "'proxy.local' is not a valid integer value"},  // a bare host
      {"http=web;ftp=f:21", "'' is not a valid integer value"},      // the ":" is the ftp entry's
      {"http=web", "'web' is not a valid integer value"},
      {"http=web:x;ftp=f:21", "'x' is not a valid integer value"},
      {"proxy:", "'' is not a valid integer value"},
      {"proxy:80a", "'80a' is not a valid integer value"},
      {"http=web: 8000", "' 8000' is not a valid integer value"},
      {"http=web:3128 ;ftp=f:21", "'3128 ' is not a valid integer value"},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.text);
    try {
      ParseProxyServer(b.text);
      ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
      EXPECT_EQ(std::string(e.what()), b.message);
    }
  }
  // Any decimal number is read as the port; one that no request can use fails the GET.
  const struct {
    const char* text;
    int port;
  } numbers[] = {{"proxy:0", 0}, {"proxy:65536", 65536}, {"proxy:-1", -1}, {"ftp=f:21;http=web:99999", 99999}};
  for (const auto& n : numbers) {
    SCOPED_TRACE(n.text);
    const auto p = ParseProxyServer(n.text);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Port, n.port);
  }
}

TEST_F(SettingsTest, TheProxyIsReadFreshEachTime) {
  EXPECT_FALSE(ReadProxySettings());  // no key
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kInternetSettingsKey, true));
  reg.WriteString("ProxyServer", "proxy.local:3128");
  const struct {
    const char* type;  // how ProxyEnable is stored
    int value;
    bool on;
  } cases[] = {{"int", 1, true}, {"int", 0, false}, {"int", 2, false}, {"string", 1, false},
               {"none", 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.value));
    reg.DeleteValue("ProxyEnable");
    if (std::string(c.type) == "int") reg.WriteInteger("ProxyEnable", c.value);
    if (std::string(c.type) == "string") reg.WriteString("ProxyEnable", "1");
    const auto p = ReadProxySettings();
    EXPECT_EQ(p.has_value(), c.on);
    if (p) {
      EXPECT_EQ(p->Port, 3128);
    }
  }
  reg.WriteInteger("ProxyEnable", 1);
  reg.WriteString("ProxyServer", "");
  EXPECT_FALSE(ReadProxySettings());
  reg.WriteString("ProxyServer", "proxy.local:bad");
  EXPECT_THROW(ReadProxySettings(), EConvertError);
  reg.WriteString("ProxyServer", "https=s:443;http=proxy.local:3128");
  EXPECT_FALSE(ReadProxySettings());
}

TEST_F(SettingsTest, TheServiceAddressIsOneCheckedSetting) {
  EXPECT_EQ(ServiceAddress(), "http://127.0.0.1:8080");
  // Below \Software\ is where pages may write: no setting is read from there.
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Baduk\\Settings", true));
    reg.WriteString("ServiceAddress", "http://elsewhere");
  }
  EXPECT_EQ(ServiceAddress(), "http://127.0.0.1:8080");
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Baduk\\Settings", true));
    reg.WriteString("ServiceAddress", "https://go.example/");
  }
  EXPECT_EQ(ServiceAddress(), "https://go.example");
  ::setenv("BADUK_SERVICE_URL", "http://127.0.0.1:5000", 1);
  EXPECT_EQ(ServiceAddress(), "http://127.0.0.1:5000");
  for (const char* bad : {"file:///etc/passwd", "ftp://host", "http://", "http:///x",
                          "http://a b", "http://a\tb", "javascript:alert(1)"}) {
    ::setenv("BADUK_SERVICE_URL", bad, 1);
    EXPECT_THROW(ServiceAddress(), ESettingsError) << bad;
  }
  ::unsetenv("BADUK_SERVICE_URL");
}

TEST_F(SettingsTest, ThePrimingKeyIsNineteenLowercaseLetters) {
  ::unsetenv("BADUK_AGENT_PRIMING_KEY");
  EXPECT_EQ(AgentPrimingKey(), "quietstonesgatherat");
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Baduk\\Settings", true));
    reg.WriteString("AgentPrimingKey", "short");
  }
  EXPECT_EQ(AgentPrimingKey(), "quietstonesgatherat");  // not a setting
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Baduk\\Settings", true));
    reg.WriteString("AgentPrimingKey", "zyxwvutsrqponmlkjih");
  }
  EXPECT_EQ(AgentPrimingKey(), "zyxwvutsrqponmlkjih");
  const struct {
    const char* key;
    bool good;
  } keys[] = {{"abcdefghijklmnopqrs", true},  {"abcdefghijklmnopqr", false},
              {"abcdefghijklmnopqrst", false}, {"Abcdefghijklmnopqrs", false},
              {"abcdefghijklmnopqr1", false}, {"abcdefghijklmnopqr ", false},
              {"abcdefghijklmnopq\xe1\xb0", false}};
  for (const auto& k : keys) {
    SCOPED_TRACE(k.key);
    ::setenv("BADUK_AGENT_PRIMING_KEY", k.key, 1);
    if (k.good) EXPECT_EQ(AgentPrimingKey(), k.key);
    else EXPECT_THROW(AgentPrimingKey(), ESettingsError);
  }
  ::unsetenv("BADUK_AGENT_PRIMING_KEY");
}

}  // namespace
}  // namespace shell
