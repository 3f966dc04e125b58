#include "platform/runloop/TaskPromise.h"

namespace dioravel {

namespace detail {

PromiseBase::PromiseBase()
    : cancelState(std::make_shared<CancelState>())
{
    cancelState->owner = this;
}

PromiseBase::~PromiseBase()
{
    if (cancelWait)
        cancelWait();
    cancelState->owner = nullptr;
}

bool PromiseBase::cancelRequested() const
{
    for (const PromiseBase* task = this; task; task = task->awaitedBy) {
        if (task->cancelState->cancelled)
            return true;
    }
    return false;
}

void PromiseBase::stopAtSuspension()
{
    if (stopping)
        return;
    stopping = true;
    queue->post([state = cancelState] {
        if (state->owner)
            state->owner->unwind();
    });
}

void PromiseBase::start()
{
    if (cancelRequested())
        unwind();
    else
        self.resume();
}

// The outermost cancelled task of the chain ends here. A task awaiting it that is not itself
// cancelled resumes and, in destroying the awaited Task, destroys every frame below; a
// detached task is destroyed at once, which does the same.
void PromiseBase::unwind()
{
    PromiseBase* top = this;
    while (top->awaitedBy && top->awaitedBy->cancelRequested())
        top = top->awaitedBy;
    top->cancelled = true;
    if (top->awaitedBy) {
        top->awaitedBy->self.resume();
        return;
    }
    top->reportToDetacher();
    top->queue->release(top->self);
    top->self.destroy();
}

}

}
