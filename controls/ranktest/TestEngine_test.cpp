#include "controls/ranktest/TestEngine.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/text/CodePage.h"

namespace {

TEST(TestEngineTest, RatingTableRows) {
  TTestEngine e;
  e.StartTest(23500, 23500);
  const struct { int k; double theta, rating; } rows[] = {
      {1, -2.00, 22060.00},  {2, -1.99, 22109.00},  {6, -1.95, 22303.83},
      {31, -1.70, 23478.70}, {32, -1.69, 23524.16}, {201, 0.00, 29512.00},
      {303, 1.02, 31495.08}, {304, 1.03, 31508.45}, {373, 1.72, 32145.66},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(e.RatingRow(r.k).Theta, r.theta) << r.k;  // the nearest double, exactly
    EXPECT_EQ(e.RatingRow(r.k).Rating, r.rating) << r.k;
  }
  for (int k = 1; k < TTestEngine::kRatingRows; ++k)
    EXPECT_LT(e.RatingRow(k).Rating, e.RatingRow(k + 1).Rating) << k;
}

TEST(TestEngineTest, SortedBankKeepsOrderOfEqualDifficulties) {
  TTestEngine e;
  e.StartTest(23500, 23500);
  EXPECT_EQ(e.SortedItem(1).No, 45);
  EXPECT_EQ(e.SortedItem(TTestEngine::kBankSize).No, 169);
  std::set<int> numbers;
  int pos[301] = {};
  for (int i = 1; i <= TTestEngine::kBankSize; ++i) {
    numbers.insert(e.SortedItem(i).No);
    pos[e.SortedItem(i).No] = i;
    if (i > 1) {
      EXPECT_LE(e.SortedItem(i - 1).B, e.SortedItem(i).B);
    }
  }
  EXPECT_EQ(numbers.size(), 177u);
  const std::pair<int, int> before[] = {{235, 118}, {289, 79}, {109, 191}, {187, 292}, {76, 285}};
  for (auto [a, b] : before) EXPECT_EQ(pos[a] + 1, pos[b]) << a << " " << b;
}

TEST(TestEngineTest, FirstProblemForEachEstimate) {
  const struct { int estimate; int first; } cases[] = {
      {23500, 61},  {24500, 185}, {25500, 194}, {26500, 10},  {27500, 116}, {28500, 207},
      {29500, 192}, {30500, 120}, {31500, 276}, {32500, 0},   {33500, 0},   {29000, 117},
  };
  for (const auto& c : cases) {
    TTestEngine e;
    e.StartTest(c.estimate, c.estimate);
    EXPECT_EQ(e.NextItem(), c.first) << c.estimate;
    EXPECT_EQ(e.GetAnsweredCount(), c.first ? 1 : 0);
  }
}

TEST(TestEngineTest, StartAbilityOutsideTheTableKeepsTheLastOne) {
  TTestEngine e;
  EXPECT_EQ(e.StartTest(22059, 23500), 0);
  EXPECT_EQ(e.Ability(0), 0.0);
  EXPECT_EQ(e.StartTest(23500, 23500), 1);
  EXPECT_EQ(e.Ability(0), -1.70);
  EXPECT_EQ(e.StartTest(40000, 23500), 0);
  EXPECT_EQ(e.Ability(0), -1.70);
}

// A whole test with one answer for every problem.
TTestResult RunWhole(TTestEngine& e, int correct, std::set<int>* asked = nullptr) {
  e.StartTest(23500, 23500);
  int no = e.NextItem();
  EXPECT_EQ(no, 61);
  int answers = 0;
  for (;;) {
    EXPECT_GT(no, 0);
    if (asked) {
      EXPECT_TRUE(asked->insert(no).second) << "problem " << no << " asked twice";
    }
    ++answers;
    if (e.RecordResponse(correct) == 0) break;
    no = e.NextItem();
  }
  EXPECT_EQ(answers, 30);
  TTestResult r;
  e.TestResult(r);
  return r;
}

TEST(TestEngineTest, AllCorrectAndAllWrongRunToThirtyItems) {
  TTestEngine e;
  std::set<int> asked;
  TTestResult r = RunWhole(e, 1, &asked);
  EXPECT_EQ(r.Count, 30);
  EXPECT_GT(e.Ability(30), 1.72);
  EXPECT_EQ(r.Rating, 50000);
  EXPECT_EQ(TTestEngine::RankText(r.Rating), Utf8ToCp949("7★"));

  // A new test makes every problem available again.
  asked.clear();
  r = RunWhole(e, 0, &asked);
  EXPECT_EQ(r.Count, 30);
  EXPECT_LT(e.Ability(30), -2.00);
  EXPECT_EQ(r.Rating, 0);
  EXPECT_EQ(TTestEngine::RankText(r.Rating), Utf8ToCp949("25급"));
}

TEST(TestEngineTest, TwoTestsDoNotShareState) {
  TTestEngine a, b;
  a.StartTest(23500, 23500);
  b.StartTest(31500, 31500);
  EXPECT_EQ(a.NextItem(), 61);
  EXPECT_EQ(b.NextItem(), 276);
  a.RecordResponse(1);
  EXPECT_EQ(b.GetAnsweredCount(), 1);
  EXPECT_EQ(b.Ability(0), 1.02);
}

TEST(TestEngineTest, RecordBeforeAnyProblemChangesNothing) {
  TTestEngine e;
  e.StartTest(23500, 23500);
  EXPECT_EQ(e.RecordResponse(1), 0);
  EXPECT_EQ(e.GetAnsweredCount(), 0);
  EXPECT_EQ(e.NextItem(), 61);
}

TEST(TestEngineTest, RankTextAtItsBoundaries) {
  const struct { int rating; const char* rank; } cases[] = {
      {0, "25급"},     {999, "25급"},   {1999, "25급"},  {2000, "24급"}, {22060, "4급"},
      {22999, "4급"},  {23000, "3급"},  {25999, "1급"},  {26000, "1단"}, {26999, "1단"},
      {32140, "7단"},  {32999, "7단"},  {33000, "7★"},  {50000, "7★"}, {-5000, "25급"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TTestEngine::RankText(c.rating), Utf8ToCp949(c.rank)) << c.rating;
}

}  // namespace
