#pragma once
// Registers the Word stand-in's ProgIDs ("Word.Application" and the
// versioned "Word.Application.<n>") with the automation layer. Called once
// by the program at start-up and by tests; nothing registers itself.

#include "platform/ole/dispatch.h"

#include <QString>

#include <functional>
#include <memory>

namespace scribane::word {

void registerWordStandIn();

// A new Application of the stand-in for `progId`, set up as the registered
// one is ("Word.Application.12" is Word 12.0, the unversioned ProgID 16.0),
// for a process that serves it to others; with the full path of its active
// document ("" when none is open).
struct ServedWordApplication {
    std::shared_ptr<ole::Dispatch> application;
    std::function<QString()> activeDocumentPath;
};
ServedWordApplication newServedWordApplication(const QString& progId);

} // namespace scribane::word
