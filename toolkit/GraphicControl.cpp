// The base of controls without a window of their own, which their container paints.
#include "toolkit/GraphicControl.h"

#include "toolkit/Container.h"

namespace tk {

GraphicControl::~GraphicControl() {
  // Unregisters from the container, which would otherwise keep a pointer to a destroyed control.
  if (parent_) parent_->RemoveGraphic(this);
}

void GraphicControl::Attach(Container& parent, const RECT& rect) {
  parent_ = &parent;
  rect_ = rect;
  parent.AddGraphic(this);
  Invalidate();
}

void GraphicControl::SetBoundsRect(const RECT& rect) {
  if (rect.left == rect_.left && rect.top == rect_.top && rect.right == rect_.right && rect.bottom == rect_.bottom)
    return;
  // Marks the old area while rect_ still holds it; the call after the assignment marks the new
  // one.
  Invalidate();
  rect_ = rect;
  Invalidate();
}

void GraphicControl::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  // Needed when hiding too; Invalidate does not look at visible_.
  Invalidate();
}

void GraphicControl::SetAlign(Align align) {
  align_ = align;
  if (parent_) parent_->Realign();
}

void GraphicControl::Invalidate() const {
  if (!parent_ || !parent_->Handle()) return;
  // May be larger than rect_: a label's reaches past its right and bottom edges.
  const RECT area = PaintRect();
  ::InvalidateRect(parent_->Handle(), &area, FALSE);
}

}  // namespace tk
