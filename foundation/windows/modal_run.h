#pragma once
// Showing a dialog modally. Every modal run of the foundation's dialogs goes
// through RunModal, so tests can answer a dialog without a person (the
// replacement gets the dialog, may fill it in, and returns its modal result).
//
// While a modal dialog or message box waits for its answer the program waits
// for the user: watches that time a job's progress (the stall watch) ask
// WaitingForUser and do not count that time.

#include <QDialog>

#include <functional>

namespace scribane {

using ModalRunner = std::function<int(QDialog&)>;

// The dialog's modal result: exec() unless a runner is installed.
int RunModal(QDialog& dialog);
// Installs `runner` (empty: exec()) and returns the previous one.
ModalRunner SetModalRunner(ModalRunner runner);

// Marks the time of its life as a wait for the user's answer (main thread).
class TUserWait {
public:
    TUserWait();
    ~TUserWait();
    TUserWait(const TUserWait&) = delete;
    TUserWait& operator=(const TUserWait&) = delete;
};

// Whether a wait for the user is open.
bool WaitingForUser();
// How many waits for the user have ended so far: a watch that sees it change
// between two of its ticks knows the user held the program in between.
quint64 UserWaitsEnded();

} // namespace scribane
