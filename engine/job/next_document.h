#pragma once
// The job thread's side of the document queue: taking the next document.

#include <QString>

#include <functional>

namespace scribane {

class TDocumentQueue;

// Takes the next document (the first name queued) into
// `name`. While the queue is empty, the scan has not ended and the job is not
// stopped, it asks the scan for more names (needMoreFiles) and waits for
// filesAvailable a second at a time, asking `checkTerminated` after every
// wait. False, with `name` untouched, when the job is stopped, or when the
// queue is empty and the scan has ended: there are no more documents.
bool takeNextDocument(TDocumentQueue& queue, const std::function<bool()>& checkTerminated, QString& name);

} // namespace scribane
