#pragma once
// Registers the Excel stand-in's ProgIDs ("Excel.Application" and the
// versioned "Excel.Application.<n>") with the automation layer. Called once
// by the program at start-up and by tests; nothing registers itself.

namespace scribane::excel {

void registerExcelStandIn();

} // namespace scribane::excel
