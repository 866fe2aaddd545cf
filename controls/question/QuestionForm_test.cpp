// The question board's form in-process, headless on the virtual clock.
#include <gtest/gtest.h>

#include "controls/question/XQNABoradImpl1.h"
#include "platform/windows/WindowSystem.h"

namespace {

TEST(QuestionForm, Creates) {
  TWindowSystem sys(std::make_unique<TVirtualClock>(), MakeHeadlessDriver());
  try {
    TXQNABorad f(nullptr);
  } catch (const std::exception& e) {
    FAIL() << e.what();
  }
}

}  // namespace
