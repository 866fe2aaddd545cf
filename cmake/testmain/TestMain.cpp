// The main of every unit test program: GoogleTest's, except that a run with skipped tests
// and no failure ends with 77, which CTest shows as skipped instead of passed.
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  if (result == 0 && ::testing::UnitTest::GetInstance()->skipped_test_count() > 0) return 77;
  return result;
}
