// Room for captions that do not fit their controls at the system's font and DPI: a control grows to the
// right, and what stands to its right on the same rows moves along, so that nothing grows over another.
#pragma once

#include <vector>

namespace core {

// A control's place in its container: columns left to right - 1, rows top to bottom - 1.
struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
};

struct FitItem {
  Box box;         // as laid out; a control that takes the size of its caption is laid out 0 wide
  int needed = 0;  // the width its caption needs; an item without a caption keeps its width
};

struct FitResult {
  std::vector<Box> boxes;  // one for each item, in the items' order
  int width = 0;           // what the container needs: its own width, or more
};

// Widens every item whose caption needs more than its width; none ever shrinks, none moves up or down.
// An item that stood to the right of another on rows they share moves right as far as it must to stay
// clear of it: by the gap they had, but no more than spacing (things far apart do not move at all). An
// item that lay inside another moves with it (a log lying over a picture). The container widens when an
// item that moved or grew reaches beyond it, keeping the item's margin, again up to spacing.
FitResult FitCaptions(const std::vector<FitItem>& items, int containerWidth, int spacing);

}  // namespace core
