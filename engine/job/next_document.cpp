#include "engine/job/next_document.h"

#include "engine/scan/document_queue.h"

namespace scribane {

namespace {
constexpr int WaitStepMs = 1000;
} // namespace

bool takeNextDocument(TDocumentQueue& queue, const std::function<bool()>& checkTerminated, QString& name)
{
    for (;;) {
        if (checkTerminated())
            return false;
        if (queue.takeFirst(name))
            return true;
        // The scan sets noMoreFiles after its last name: one more look is
        // enough to see a name queued just before the end.
        if (queue.noMoreFiles)
            return queue.takeFirst(name);
        queue.needMoreFiles.set();
        if (queue.filesAvailable.waitFor(WaitStepMs))
            queue.filesAvailable.reset();
    }
}

} // namespace scribane
