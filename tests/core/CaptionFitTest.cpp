// Room for captions: what grows, what moves along and how far, what stays, and when the container widens.
#include "core/CaptionFit.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using core::Box;
using core::FitItem;

// Runs FitCaptions over a table of layouts and compares what comes back with the boxes and
// container width written in each case. Results are matched to items by index, so the function
// must return its boxes in the order it was given them. The helpers give Box an equality for the
// comparison and a readable form for the failure message.
std::string Text(const Box& b) {
  std::ostringstream s;
  s << "(" << b.left << ", " << b.top << ") - (" << b.right << ", " << b.bottom << ")";
  return s.str();
}

// Box belongs to core, so gtest's templates would not find this operator here by
// argument-dependent lookup; the test therefore applies == itself inside EXPECT_TRUE.
bool operator==(const Box& a, const Box& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The gap a pushed control gets when it stood further away before: a caption grown to 310 sends
// its neighbour to 318. A gap that was smaller is kept, so one of 6 stays 6.
constexpr int kSpacing = 8;

struct Case {
  const char* name;
  // Each item is a box (left, top, right, bottom) and the width its caption needs. A box at 10
  // needing 230 ends at 240; a need of 0 never makes it grow.
  std::vector<FitItem> items;
  int containerWidth;
  std::vector<Box> fitted;
  // The container's width afterwards. A right edge moved from 345 to 402 in a container of 386 had
  // a margin of 41, cut to the spacing of 8, which gives 410; a margin of 4 stays 4, so 210 gives
  // 214.
  int width;
};

TEST(CaptionFit, ControlsGrowRightAndPushOnlyWhatTheyWouldReach) {
  // Rows that merely touch do not count as shared: a box ending at 27 leaves one starting at 27
  // alone. A push carries on only as far as it reaches: the label grown to 116 moves the field
  // from 112 to 124 and its button by the same 12 to end at 301, which leaves the control at 332
  // where it was.
  const Case cases[] = {
      {"captions that fit change nothing",
       {{{10, 10, 210, 27}, 150}, {{216, 10, 300, 37}, 60}},
       400,
       {{10, 10, 210, 27}, {216, 10, 300, 37}},
       400},
      {"none shrinks, not even a control whose caption needs far less",
       {{{10, 10, 210, 27}, 50}},
       400,
       {{10, 10, 210, 27}},
       400},
      {"a close neighbour on the same rows keeps its gap",
       {{{10, 10, 210, 27}, 230}, {{216, 10, 300, 37}, 0}},
       400,
       {{10, 10, 240, 27}, {246, 10, 330, 37}},
       400},
      {"a neighbour far enough away stays",
       {{{10, 10, 210, 27}, 230}, {{300, 10, 380, 37}, 0}},
       400,
       {{10, 10, 240, 27}, {300, 10, 380, 37}},
       400},
      {"a far neighbour reached moves only to the spacing",
       {{{10, 10, 210, 27}, 300}, {{300, 10, 380, 37}, 0}},
       420,
       {{10, 10, 310, 27}, {318, 10, 398, 37}},
       420},
      {"controls on other rows stay, however close",
       {{{10, 10, 210, 27}, 260}, {{220, 27, 300, 40}, 0}, {{220, 0, 300, 10}, 0}},
       400,
       {{10, 10, 270, 27}, {220, 27, 300, 40}, {220, 0, 300, 10}},
       400},
      {"a push goes down the row",
       {{{10, 10, 110, 27}, 130}, {{114, 10, 200, 27}, 0}, {{204, 10, 290, 27}, 0}, {{290, 10, 311, 27}, 0}},
       400,
       {{10, 10, 140, 27}, {144, 10, 230, 27}, {234, 10, 320, 27}, {320, 10, 341, 27}},
       400},
      {"a label laid out 0 wide moves the field and its button when its text reaches them",
       {{{16, 20, 16, 33}, 100}, {{112, 16, 268, 36}, 0}, {{268, 16, 289, 36}, 0}, {{332, 14, 429, 41}, 0}},
       800,
       {{16, 20, 116, 33}, {124, 16, 280, 36}, {280, 16, 301, 36}, {332, 14, 429, 41}},
       800},
      {"what lies on a picture moves with it",
       {{{32, 200, 32, 213}, 480}, {{496, 184, 746, 333}, 0}, {{500, 215, 740, 316}, 0}, {{500, 319, 739, 328}, 0}},
       808,
       {{32, 200, 512, 213}, {520, 184, 770, 333}, {524, 215, 764, 316}, {524, 319, 763, 328}},
       808},
      {"a label laid out 0 wide at another's left edge is over it, not beside it",
       {{{24, 408, 769, 465}, 0}, {{24, 464, 24, 477}, 350}},
       808,
       {{24, 408, 769, 465}, {24, 464, 374, 477}},
       808},
      {"the container widens for what grew past it, keeping its margin up to the spacing",
       {{{152, 24, 345, 41}, 250}, {{152, 44, 345, 61}, 200}},
       386,
       {{152, 24, 402, 41}, {152, 44, 352, 61}},
       410},
      {"a small margin is kept as it was",
       {{{10, 10, 196, 27}, 200}},
       200,
       {{10, 10, 210, 27}},
       214},
      {"what stood beyond the container and stays there does not widen it",
       {{{10, 10, 110, 27}, 0}, {{380, 10, 420, 27}, 0}},
       400,
       {{10, 10, 110, 27}, {380, 10, 420, 27}},
       400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("case: ") + c.name);
    const core::FitResult result = core::FitCaptions(c.items, c.containerWidth, kSpacing);
    // Must stop the test on a mismatch, because the loop below indexes both lists by the same
    // number.
    ASSERT_EQ(result.boxes.size(), c.fitted.size());
    for (std::size_t i = 0; i < c.fitted.size(); ++i) {
      EXPECT_TRUE(result.boxes[i] == c.fitted[i])
          << "item " << i << ": got " << Text(result.boxes[i]) << ", want " << Text(c.fitted[i]);
    }
    EXPECT_EQ(result.width, c.width) << "the container's width";
  }
}

}  // namespace
