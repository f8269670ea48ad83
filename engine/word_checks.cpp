/*
 * Holds Word checks that run around the job's document loop.
 */
#include "engine/word_checks.h"

#include "engine/job_thread_host.h"

// First cut: the version number only. The full checks replace this file.

namespace scribane {

double checkWordVersion(IJobThreadHost&, const ole::OleObject& application)
{
    bool ok = false;
    double version = 0;
    try {
        // Word's version string is parsed as a number, so "16.0" gives 16.
        version = application.get(QStringLiteral("Version")).toString().toDouble(&ok);
    } catch (...) {
        ok = false;
    }
    // An unreadable or non-numeric version gives 7.0.
    return ok ? version : 7.0;
}

void THtmlHint::checkHtmlExtension(IJobThreadHost&, const QString&) {}

bool changeReadOnlyRecommended(IJobThreadHost&, const ole::OleObject& document, const QString&, bool)
{
    try {
        document.call(QStringLiteral("Close"), {ole::OleVariant(std::int32_t(0))});
    } catch (...) {
    }
    return false;
}

} // namespace scribane
