#pragma once
// Showing a dialog modally. Every modal run of the foundation's dialogs goes
// through RunModal, so tests can answer a dialog without a person (the
// replacement gets the dialog, may fill it in, and returns its modal result).

#include <QDialog>

#include <functional>

namespace scribane {

using ModalRunner = std::function<int(QDialog&)>;

// The dialog's modal result: exec() unless a runner is installed.
int RunModal(QDialog& dialog);
// Installs `runner` (empty: exec()) and returns the previous one.
ModalRunner SetModalRunner(ModalRunner runner);

} // namespace scribane
