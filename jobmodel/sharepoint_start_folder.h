#pragma once
// How the options turn a SharePoint start folder into the folder the file
// scan lists (TOfficeBase::ActualStartFolder). The options know nothing of
// SharePoint: the engine's SharePoint access installs the answer when the
// application starts (engine/sharepoint_files/start_folder_log_on.h), and
// tests may install their own. Without one, every start folder is used as
// written.

#include <QString>

#include <functional>
#include <optional>

namespace scribane {

// The folder the scan lists for `startFolder` when it is a SharePoint
// address (its UNC form, after a log-on to it); none for any other folder.
using TSharePointStartFolderHook = std::function<std::optional<QString>(const QString& startFolder)>;

// Installs `hook` (empty: none) and returns the previous one.
TSharePointStartFolderHook SetSharePointStartFolderHook(TSharePointStartFolderHook hook);

// The installed hook's answer for `startFolder`; none without a hook.
std::optional<QString> SharePointStartFolder(const QString& startFolder);

} // namespace scribane
