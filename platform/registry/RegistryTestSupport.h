#pragma once
// A private registry database for each test, in a fresh temporary folder.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/registry/Registry.h"

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/baduk-reg-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    UseDatabase(dir_ + "/registry.db");
  }
  void TearDown() override {
    RegCloseDatabase();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // Switches this process to another database file.
  void UseDatabase(const std::string& path) {
    RegCloseDatabase();
    setenv("BADUK_REGISTRY", path.c_str(), 1);
    dbPath_ = path;
  }
  // Writes a string value below HKEY_CURRENT_USER through the flat functions.
  static void Put(const char* key, const char* name, DWORD type, const std::string& text) {
    HKEY h = 0;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, key, KEY_ALL_ACCESS, &h, nullptr), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(h, name, type, reinterpret_cast<const BYTE*>(text.c_str()),
                            static_cast<DWORD>(text.size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(h);
  }
  static void PutDword(const char* key, const char* name, DWORD v) {
    HKEY h = 0;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, key, KEY_ALL_ACCESS, &h, nullptr), ERROR_SUCCESS);
    BYTE b[4] = {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)};
    ASSERT_EQ(RegSetValueEx(h, name, REG_DWORD, b, 4), ERROR_SUCCESS);
    RegCloseKey(h);
  }

  std::string dir_, dbPath_;
};
