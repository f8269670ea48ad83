#pragma once
// Makes Word's Font (181), Paragraph (182), Style (180), Frame (184) and
// Language (186) dialogs available as Dialogs.Item(n) of every stand-in
// Application. The program calls this once at start-up.

namespace scribane::word::dialogs {

void registerWordDialogs();

} // namespace scribane::word::dialogs
