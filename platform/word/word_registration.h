#pragma once
// Registers the Word stand-in's ProgIDs ("Word.Application" and the
// versioned "Word.Application.<n>") with the automation layer. Called once
// by the program at start-up and by tests; nothing registers itself.

namespace scribane::word {

void registerWordStandIn();

} // namespace scribane::word
