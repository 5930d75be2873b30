/*
 * Walks nested groups depth first over an explicit stack of frames, calling Open on the way in and
 * AfterChild or Close on the way out.
 */
#include "model/NodeWalk.h"

namespace KelVrmlA {

void NodeWalk::Walk(const TKelVrmlSFNode& node, std::string_view container) {
  // Should Open start another walk on this object, the inner Run stops at this height and leaves
  // the outer frames alone.
  const std::size_t base = frames_.size();
  if (const TKelVrmlMFNode* group = Open(node, container, false)) frames_.push_back(Frame{group, 0, true});
  Run(base);
}

void NodeWalk::WalkChildren(const TKelVrmlMFNode& group) {
  const std::size_t base = frames_.size();
  frames_.push_back(Frame{&group, 0, false});
  Run(base);
}

void NodeWalk::Run(std::size_t base) {
  while (frames_.size() > base) {
    Frame& top = frames_.back();
    const int count = top.group->ChildCount();
    if (top.next < count) {
      const TKelVrmlSFNode& child = *top.group->GetChild(top.next++);
      const bool more = top.next < count;
      // Open may push a frame: `top` is not used after this.
      if (const TKelVrmlMFNode* group = Open(child, "children", true))
        frames_.push_back(Frame{group, 0, true});
      else
        AfterChild(child, more);
      continue;
    }
    // A copy, since pop_back ends the frame that `top` refers to.
    const Frame done = top;
    frames_.pop_back();
    Close(*done.group, done.wholeNode);
  }
}

}  // namespace KelVrmlA
