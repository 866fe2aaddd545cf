// The main of every unit test program: GoogleTest's, except that a run with skipped tests
// and no failure ends with 77, which CTest shows as skipped instead of passed, and a run
// whose filter matched no test fails (a CTest entry that runs one case of a program must not
// pass by running none).
#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  if (result == 0 && ::testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
    std::fprintf(stderr, "no test matched: nothing was run\n");
    return 1;
  }
  if (result == 0 && ::testing::UnitTest::GetInstance()->skipped_test_count() > 0) return 77;
  return result;
}
