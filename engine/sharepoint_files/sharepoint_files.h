#pragma once
// What the per-document file handling needs of the job's SharePoint access
// object: the log-in for a document without credentials, the download of a
// working copy, its upload and the remote file's times. An address without
// user name is reached as it is: with the user's Kerberos ticket, or with no
// log-on at all where the library is open. Addresses passed in
// carry the credentials; each operation reports a failure by its result and
// keeps the reason for errors(). The SharePoint access object implements it;
// a job without one reports SharePoint documents as not available.

#include "platform/system/file_times.h"

#include <QString>

#include <optional>

namespace scribane {

class ISharePointFiles {
public:
    virtual ~ISharePointFiles() = default;

    // The password of `urlNoCredentials` known without asking (a log-on of
    // this run that holds the library, or one kept for the user): fills the
    // user name when it is empty. False when none is known.
    virtual bool knownLogin(const QString& urlNoCredentials, QString* userName, QString* password) = 0;
    // Asks for the user name and password of `urlNoCredentials` (the log-in
    // dialog, in the main thread); false when the user cancels, and always
    // in a job nobody watches.
    virtual bool askLogin(const QString& urlNoCredentials, QString* userName, QString* password) = 0;
    // Copies the remote file to `localFile`, overwriting an older copy and
    // keeping the remote file's times.
    virtual bool download(const QString& url, const QString& localFile) = 0;
    // Whether the last operation failed because the server refused the
    // log-on (or asked for one).
    virtual bool logOnRefused() const = 0;
    // Replaces the remote file by `localFile` (checked out and in where the
    // library requires it).
    virtual bool upload(const QString& localFile, const QString& url) = 0;
    // Sets the remote file's times; an absent time stays as it is.
    virtual bool setFileDate(const QString& url, std::optional<platform::FileTime> lastWrite,
                             std::optional<platform::FileTime> lastAccess) = 0;
    // The errors collected by the last operation, for a row.
    virtual QString errors() const = 0;
};

} // namespace scribane
