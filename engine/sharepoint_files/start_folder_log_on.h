#pragma once
// The SharePoint side of a job's start folder (TOfficeBase::
// ActualStartFolder): a start folder that is a SharePoint address is listed
// by its UNC form, and logged on to first through a short-lived SharePoint
// object that remembers the log-on. The object's own error behaviour
// applies, so a failed log-on is only logged; the scan's listings report
// it. Installed as the options' hook when the application starts.

#include <QString>

#include <optional>

namespace scribane {

// For a SharePoint address: its UNC form, after the log-on; none for any
// other folder.
std::optional<QString> LogOnToSharePointStartFolder(const QString& startFolder);

// Installs LogOnToSharePointStartFolder as the options' start-folder hook
// (jobmodel/sharepoint_start_folder.h). Runs when the application starts.
void InstallSharePointStartFolder();

// The address a UNC folder of a library is listed by, naming `userName`
// (whose password the log-on to the library holds).
QString UncFolderAddress(const QString& uncFolder, const QString& userName);

} // namespace scribane
