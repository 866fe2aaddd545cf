// How much memory a read problem holds, counted through operator new: the record holds the
// diagrams and moves of the reply, not the 50 x 50 it may hold.
#include <gtest/gtest.h>

#include <string>

#include "controls/ranktest/ProblemReply.h"
#include "texts/AllocationCount.h"

namespace {

TEST(ProblemReplyMemoryTest, ProblemCostsASmallMultipleOfItsReply) {
  // A move-sequence problem with two setup points, three answer moves and one reference
  // diagram of one move.
  const std::string reply =
      "185\r\n1\r\nBlack to live\r\n0\r\n2\r\n7\r\n)\r\n"
      "3\r\nB[cd]\r\nW[de]\r\nB[ef]\r\nxexplained]\r\n1\r\n1\r\nB[aa]\r\nxref]\r\n";
  TProblemFields f;
  f.FReply = reply;
  const std::size_t before = AllocationCount::Held();
  ASSERT_EQ(ParseProblemReply(f), TReplyKind::Problem);
  ASSERT_EQ(f.FProblems.at(0).DiagramCount, 2);
  const std::size_t held = AllocationCount::Held() - before;
  std::printf("reply %zu bytes, problem held %zu\n", reply.size(), held);
  EXPECT_LE(held, 2048u);
}

}  // namespace
