// Room for captions that do not fit their controls at the system's font and DPI.
#include "core/CaptionFit.h"

#include <algorithm>
#include <numeric>

namespace core {

namespace {

bool ShareRows(const Box& a, const Box& b) { return a.top < b.bottom && b.top < a.bottom; }

// a ends where b starts or before, and starts before it: a control laid out 0 wide at b's left edge is not
// to b's left but over it.
bool LeftOf(const Box& a, const Box& b) { return a.right <= b.left && a.left < b.left; }

bool Inside(const Box& inner, const Box& outer) {
  return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
         inner.bottom <= outer.bottom && !(inner.left == outer.left && inner.right == outer.right &&
                                          inner.top == outer.top && inner.bottom == outer.bottom);
}

}  // namespace

FitResult FitCaptions(const std::vector<FitItem>& items, int containerWidth, int spacing) {
  const std::size_t count = items.size();
  // Left to right, so that whatever can push an item has been placed before it; of two items at the same
  // left edge the wider first, so that a picture is placed before what lies on it.
  std::vector<std::size_t> order(count);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const Box& x = items[a].box;
    const Box& y = items[b].box;
    if (x.left != y.left) return x.left < y.left;
    return x.right - x.left > y.right - y.left;
  });

  FitResult result;
  result.boxes.resize(count);
  std::vector<bool> placed(count, false);
  result.width = containerWidth;
  for (const std::size_t i : order) {
    const Box& box = items[i].box;
    int shift = 0;
    for (std::size_t j = 0; j < count; ++j) {
      if (!placed[j]) continue;
      const Box& other = items[j].box;
      if (ShareRows(other, box) && LeftOf(other, box)) {
        const int gap = box.left - other.right;
        shift = std::max(shift, result.boxes[j].right + std::min(gap, spacing) - box.left);
      }
      if (Inside(box, other)) shift = std::max(shift, result.boxes[j].left - other.left);
    }
    const int width = std::max(box.right - box.left, items[i].needed);
    Box& fitted = result.boxes[i];
    fitted = box;
    fitted.left = box.left + shift;
    fitted.right = fitted.left + width;
    placed[i] = true;
    if (fitted.right > box.right) {
      const int margin = std::max(containerWidth - box.right, 0);
      result.width = std::max(result.width, fitted.right + std::min(margin, spacing));
    }
  }
  return result;
}

}  // namespace core
