/*
 * Ties each component to an anchor, the shared record its Refs are made from, and forwards its
 * timing, sequence and logging calls to services of the runtime. The constructor points the anchor
 * at the component and the destructor nulls that pointer, so a surviving anchor shows that its
 * target is gone. The forwarding calls go through object_, which is still null while a constructor
 * runs.
 */
#include "platform/core/component.hpp"

#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"

namespace plat {

namespace {
thread_local std::shared_ptr<detail::Anchor> t_handedAnchor;
}

void detail::handAnchorToNextComponent(std::shared_ptr<Anchor> anchor) {
    t_handedAnchor = std::move(anchor);
}

// Moving out of the thread-local empties it, so a handed anchor serves one component and the next
// makes its own.
Component::Component()
    : anchor_(t_handedAnchor ? std::move(t_handedAnchor) : std::make_shared<detail::Anchor>()) {
    anchor_->target = this;
}

Component::~Component() { anchor_->target = nullptr; }

Runtime& Component::runtime() const { return object_->runtime(); }
const Time& Component::time() const { return object_->runtime().time(); }

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // Without an object there is no runtime to tell yet, so just the flag changes.
    if (object_) object_->runtime().componentEnabledChanged(*this);
}

void Component::invoke(std::string_view method, double seconds) {
    runtime().scheduler().invoke(*this, method, seconds);
}

void Component::invokeRepeating(std::string_view method, double first, double period) {
    runtime().scheduler().invoke(*this, method, first, period);
}

void Component::cancelInvoke() { runtime().scheduler().cancelAll(*this); }

bool Component::isInvoking() const { return runtime().scheduler().isInvoking(*this); }

void Component::startSequence(Sequence sequence) {
    runtime().scheduler().start(*this, std::move(sequence));
}

void Component::stopAllSequences() { runtime().scheduler().stopAll(*this); }

void Component::logInfo(std::string_view line) const { runtime().log().info(line); }
void Component::logWarning(std::string_view line) const { runtime().log().warning(line); }
void Component::logError(std::string_view line) const { runtime().log().error(line); }

}  // namespace plat
