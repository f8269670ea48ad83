#pragma once
// The password window of a project locked for viewing, as the Application
// shows it when the project password command runs: a pseudo window titled
// with the project's name and " Password", with a password edit, OK (id 1)
// and Cancel (id 2) in one group. OK tries the typed password and closes the
// window whether or not it opened the project (a wrong one leaves it
// locked); Cancel closes it; closing the document closes it too. The
// password is kept nowhere else and never reported.

#include "platform/word/automation/word_host.h"

namespace scribane::word {

// The control id of the password edit.
inline constexpr int ProjectPasswordEditId = 1000;

// Shows the window for the project of `document`, unless one is open for it.
void showProjectPasswordWindow(const std::shared_ptr<WordHost>& host, const std::shared_ptr<DocumentState>& document,
                               const QString& projectName);

} // namespace scribane::word
