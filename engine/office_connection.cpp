/*
 * Connects the job to Word: connectOfficeApplication attaches to a running Word registered for the
 * job's version, else creates one, and records whether this job started it. officeApplication
 * returns the stored Application under FLock and reconnects when it is empty, so
 * clearOfficePointer from another thread makes the next call reconnect. closeOfficeApplication
 * takes the object out under the lock, runs beforeQuitOfficeApplication, and quits Word only when
 * forced or when this job created it.
 */
#include "engine/office_connection.h"

#include "engine/job_thread_host.h"
#include "jobmodel/settings_with_list.h"
#include "platform/ole/progid.h"
#include "platform/rtl/exception.h"

// First cut: attach or start, nothing more. The full connection and health
// handling replaces this file.

namespace scribane {

TOfficeConnection::TOfficeConnection(IJobThreadHost& host, TOfficeIdentity identity)
    : FHost(host), FIdentity(std::move(identity))
{
}

TOfficeConnection::~TOfficeConnection() = default;

bool TOfficeConnection::getActiveApplication(int appVersion, const TOfficeIdentity& identity,
                                             ole::OleObject& application)
{
    try {
        // Any exception here, like a null result, counts as no running Word.
        application = ole::getActiveOleObject(identity.applicationClassString(appVersion));
        return !application.isNull();
    } catch (...) {
        return false;
    }
}

bool TOfficeConnection::createOfficeApplication()
{
    // Set before the attempt, so it stays true even when creation fails.
    FWeCreatedApplication = true;
    try {
        const ole::OleObject created =
            ole::createOleObject(FIdentity.applicationClassString(FHost.jobSettings().AppVersion()));
        QMutexLocker hold(&FLock);
        FApplication = created;
        return true;
    } catch (...) {
        return false;
    }
}

void TOfficeConnection::connectOfficeApplication()
{
    FWeCreatedApplication = false;
    ole::OleObject found;
    if (getActiveApplication(FHost.jobSettings().AppVersion(), FIdentity, found)) {
        QMutexLocker hold(&FLock);
        FApplication = found;
    } else if (!createOfficeApplication()) {
        FNoOfficeApplication = true;
        throw Exception(FIdentity.msapp + QStringLiteral(" is not installed"));
    }
    FHost.officeConnected();
    FOfficeApplicationVersion = officeApplication().get(QStringLiteral("Version")).toString();
}

ole::OleObject TOfficeConnection::officeApplication()
{
    {
        // The lock is released before connecting, because connectOfficeApplication takes FLock
        // itself.
        QMutexLocker hold(&FLock);
        if (!FApplication.isNull())
            return FApplication;
    }
    connectOfficeApplication();
    QMutexLocker hold(&FLock);
    return FApplication;
}

void TOfficeConnection::initOfficeApplication() {}

void TOfficeConnection::closeOfficeApplication(bool forceQuit)
{
    ole::OleObject application;
    {
        QMutexLocker hold(&FLock);
        application = FApplication;
        // Cleared before quitting, so a later officeApplication call reconnects instead of using
        // the Word being quit.
        FApplication = ole::OleObject();
    }
    if (beforeQuitOfficeApplication)
        beforeQuitOfficeApplication();
    if (!application.isNull() && (forceQuit || FWeCreatedApplication)) {
        try {
            // A failing Quit is ignored.
            application.call(QStringLiteral("Quit"));
        } catch (...) {
        }
    }
}

void TOfficeConnection::checkRestartCount(int) {}

void TOfficeConnection::killApplication() {}

void TOfficeConnection::clearOfficePointer()
{
    QMutexLocker hold(&FLock);
    FApplication = ole::OleObject();
}

} // namespace scribane
