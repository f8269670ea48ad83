// A document's own calls around the search with Word in a host process:
// Open travels with the ProtectionType get, and ReadOnlyRecommended with the
// ShowFieldCodes get, yet Word sees exactly the calls it sees with Word in
// this process (made one by one), in the same order, and the job gives the
// same rows and log lines, over documents protected or not, read-only
// recommended, missing, needing a password, damaged, and with Word failing or
// its host going at each of these calls.

#include "tests/engine/job_fixture.h"
#include "tests/engine/recording_word_layer.h"
#include "tests/foundation/log_capture.h"

#include "docx_fixture.h"
#include "word_fixtures.h"

#include "engine/job/email_thread.h"
#include "foundation/logging/logger.h"
#include "foundation/logging/logging.h"
#include "jobmodel/search_line.h"
#include "platform/ole/progid.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <mutex>
#include <vector>

namespace scribane::testing {
namespace {

using ole::OleObject;
using word::test::DocxBuilder;
using word::test::para;
using word::test::readFile;
using word::test::writeFile;

// The ProgID the job's Word version (AppVersion 8) asks for.
const QString RecordedClass = QStringLiteral("Word.Application.15");

enum class Doc { Plain, NothingFound, Protected, ProtectedWithPassword, WrongUnprotectPassword, Recommended, Missing, PasswordToOpen, Damaged };

struct Case {
    const char* name;
    Doc doc;
    // Word raises at this call (its nth), with this code and message.
    QString raiseAt = {};
    int raiseAtCall = 1;
    ole::HResult raiseCode = ole::DISP_E_EXCEPTION;
    QString raiseMessage = {};
    // The host goes at this call (its nth).
    QString goneAt = {};
    int goneAtCall = 1;
    bool justFind = false;
    // The window shows field codes when the job reads whether it does.
    bool fieldCodesShown = false;
};

// What a job over one document did.
struct Outcome {
    QStringList calls;
    QStringList rows;
    QStringList log;
    QString status;
    // In a host: the round trip each call came in ("member@trip").
    QStringList callTrips;
};

// The round trip a call came in ("member@trip"), its nth of that member.
int tripOf(const QStringList& callTrips, const QString& member, int nth = 1)
{
    int seen = 0;
    for (const QString& entry : callTrips)
        if (entry.section(u'@', 0, 0) == member && ++seen == nth)
            return entry.section(u'@', 1).toInt();
    return -1;
}

class DocumentCallsHost : public JobTest {
protected:
    // Makes the case's document as `file` (none for a missing one).
    void makeCaseDocument(Doc doc, const QString& file)
    {
        switch (doc) {
        case Doc::Plain:
            DocxBuilder(para({"a cat"})).write(file);
            break;
        case Doc::NothingFound:
            DocxBuilder(para({"a cow"})).write(file);
            break;
        case Doc::Protected:
            DocxBuilder(para({"a cat"})).settingsXml("<w:documentProtection w:edit=\"forms\" w:enforcement=\"1\"/>").write(file);
            break;
        case Doc::ProtectedWithPassword:
        case Doc::WrongUnprotectPassword:
            DocxBuilder(para({"a cat"})).settingsXml(word::test::formsProtectionWithLegacyHash(QStringLiteral("pw"))).write(file);
            break;
        case Doc::Recommended:
            DocxBuilder(para({"a cat"})).settingsXml("<w:writeProtection w:recommended=\"1\"/>").write(file);
            break;
        case Doc::Missing:
            break;
        case Doc::PasswordToOpen:
            writeFile(file, readFile(QStringLiteral(SCRIBANE_FIXTURES_DIR "/word/encrypted/standard-libreoffice.docx")));
            break;
        case Doc::Damaged:
            writeFile(file, QByteArray("PK\x03\x04") + QByteArray(" this is no document at all"));
            break;
        }
    }

    // The job over a fresh copy of the case's document, Word in a host or in this process.
    Outcome run(const Case& c, bool inHost)
    {
        const QString folder = path(QStringLiteral("%1 %2").arg(QString::fromUtf8(c.name), inHost ? u"host" : u"proc"));
        QDir().mkpath(folder);
        const QString file = QDir(folder).filePath(QStringLiteral("Größe der Katze.docx"));
        makeCaseDocument(c.doc, file);

        auto script = std::make_shared<LayerScript>();
        script->dieInProcess = true;
        std::mutex hostsLock;
        std::vector<std::unique_ptr<RecordedHost>> hosts;
        ole::registerProgId(RecordedClass, [&](const QString&) -> std::shared_ptr<ole::Dispatch> {
            script->dead = false;
            if (!inHost) {
                script->application = ole::createOleObject(QStringLiteral("Word.Application")).dispatch();
                return std::make_shared<RecordingLayer>(script->application, script);
            }
            std::lock_guard lock(hostsLock);
            // No process of its own: nothing a restart may end.
            hosts.push_back(std::make_unique<RecordedHost>(script, 0));
            script->tripsOf = hosts.back()->connection;
            return hosts.back()->connection->root().dispatch();
        });
        script->raiseAt = c.raiseAt;
        script->raiseAtCall = c.raiseAtCall;
        script->raiseCode = c.raiseCode;
        script->raiseMessage = c.raiseMessage;
        script->goneAt = c.goneAt;
        script->goneAtCall = c.goneAtCall;
        script->fieldCodesShown = c.fieldCodesShown;

        auto settings = newSettings({file});
        settings->SetBackup(false);
        settings->SetAppVersion(8);
        if (c.doc == Doc::ProtectedWithPassword)
            settings->SetUnprotectPassword(QStringLiteral("pw"));
        if (c.doc == Doc::WrongUnprotectPassword)
            settings->SetUnprotectPassword(QStringLiteral("not it"));
        settings->justfind = c.justFind;
        addLine(*settings, QStringLiteral("cat"), QStringLiteral("dog"));
        const std::size_t rowsBefore = window.allRows().size();
        Outcome outcome;
        {
            // Afresh for each job: a log past its size would be renamed away mid-capture.
            QFile::remove(DefaultLogger()->LogFileName());
            LogCapture log(llInfo);
            EXPECT_TRUE(runJob(std::move(settings), false)) << c.name;
            for (const QString& entry : log.entries())
                outcome.log << QString(entry).replace(folder, QStringLiteral("<folder>"));
        }
        ole::unregisterProgId(RecordedClass);
        const std::vector<RecordedRow> rows = window.allRows();
        for (std::size_t i = rowsBefore; i < rows.size(); ++i)
            outcome.rows << QStringLiteral("%1:%2").arg(int(rows[i].list)).arg(QString(rows[i].text).replace(folder, QStringLiteral("<folder>")));
        outcome.status = window.lastStatus();
        outcome.calls = script->calls;
        outcome.callTrips = script->callTrips;
        script->tripsOf.reset();
        hosts.clear();
        return outcome;
    }

    // The job's log without the lines of the file search's thread (which
    // interleave with the job's) and those that name the host's own doings,
    // which Word in this process has none of.
    static QStringList documentLog(QStringList log)
    {
        static const QRegularExpression otherThreads(QStringLiteral("Get files thread|^Info processing \\d+ paths|host"),
                                                     QRegularExpression::CaseInsensitiveOption);
        log.removeIf([](const QString& line) { return otherThreads.match(line).hasMatch(); });
        return log;
    }
};

const QString FaultOfCallee = QStringLiteral("Call was rejected by callee");

// The cases whose calls and results are the same whichever way the calls go.
const Case SameCases[] = {
    {"plain", Doc::Plain},
    {"nothing found", Doc::NothingFound},
    {"protected", Doc::Protected},
    {"protected with password", Doc::ProtectedWithPassword},
    {"wrong unprotect password", Doc::WrongUnprotectPassword},
    {"read-only recommended", Doc::Recommended},
    {"not found", Doc::Missing},
    {"password to open", Doc::PasswordToOpen},
    {"damaged", Doc::Damaged},
    {"just find protected", Doc::Protected, {}, 1, ole::DISP_E_EXCEPTION, {}, {}, 1, true},
    {"just find recommended", Doc::Recommended, {}, 1, ole::DISP_E_EXCEPTION, {}, {}, 1, true},
    {"field codes shown", Doc::Recommended, {}, 1, ole::DISP_E_EXCEPTION, {}, {}, 1, false, true},
    {"field codes shown, protected", Doc::Protected, {}, 1, ole::DISP_E_EXCEPTION, {}, {}, 1, false, true},
    // Open's own errors: the restart of Word for a callee that rejects, any other reported.
    {"open rejected", Doc::Protected, QStringLiteral("Open"), 1, ole::RPC_E_CALL_REJECTED, FaultOfCallee},
    {"open raises", Doc::Recommended, QStringLiteral("Open")},
    {"documents raises", Doc::Plain, QStringLiteral("Documents"), 2},
    // The gets' own errors: no protection known; the recommendation asked again at the end.
    {"protection type raises", Doc::Protected, QStringLiteral("ProtectionType")},
    {"protection type rejected", Doc::Protected, QStringLiteral("ProtectionType"), 1, ole::RPC_E_CALL_REJECTED, FaultOfCallee},
    {"field codes raise", Doc::Recommended, QStringLiteral("ShowFieldCodes")},
    // A call posted ahead of the field codes' get fails: the Saved put's
    // error ends the document, the window's or view's reads as no field codes.
    {"saved put raises", Doc::Recommended, QStringLiteral("Saved")},
    {"window raises", Doc::Recommended, QStringLiteral("ActiveWindow")},
    {"view raises", Doc::Recommended, QStringLiteral("View")},
    {"view raises, just find", Doc::Recommended, QStringLiteral("View"), 1, ole::DISP_E_EXCEPTION, {}, {}, 1, true},
    {"recommendation raises with field codes", Doc::Recommended, QStringLiteral("ReadOnlyRecommended")},
    {"recommendation raises at the end", Doc::Recommended, QStringLiteral("ReadOnlyRecommended"), 2},
    {"unprotect raises", Doc::Protected, QStringLiteral("Unprotect")},
    {"reopen raises", Doc::Recommended, QStringLiteral("Open"), 2},
    {"save raises", Doc::Plain, QStringLiteral("Save")},
    // The host goes at a call that has a round trip of its own, or the first of one.
    {"gone at open", Doc::Protected, {}, 1, ole::DISP_E_EXCEPTION, {}, QStringLiteral("Open")},
    {"gone at unprotect", Doc::Protected, {}, 1, ole::DISP_E_EXCEPTION, {}, QStringLiteral("Unprotect")},
    {"gone at field codes", Doc::Recommended, {}, 1, ole::DISP_E_EXCEPTION, {}, QStringLiteral("ShowFieldCodes")},
    {"gone at the saved put", Doc::Recommended, {}, 1, ole::DISP_E_EXCEPTION, {}, QStringLiteral("Saved")},
    {"gone at reopen", Doc::Recommended, {}, 1, ole::DISP_E_EXCEPTION, {}, QStringLiteral("Open"), 2},
    {"gone at save", Doc::Plain, {}, 1, ole::DISP_E_EXCEPTION, {}, QStringLiteral("Save")},
    {"gone at last save file", Doc::Plain, {}, 1, ole::DISP_E_EXCEPTION, {}, QStringLiteral("LastSaveFile")},
    {"gone at close", Doc::Plain, {}, 1, ole::DISP_E_EXCEPTION, {}, QStringLiteral("Close")},
};

TEST_F(DocumentCallsHost, WordSeesTheCallsMadeOneByOneAndTheJobGivesTheSameRows)
{
    for (const Case& c : SameCases) {
        const Outcome inProcess = run(c, false);
        const Outcome inHost = run(c, true);
        EXPECT_EQ(inHost.calls, inProcess.calls) << c.name;
        EXPECT_EQ(inHost.rows, inProcess.rows) << c.name;
        EXPECT_EQ(documentLog(inHost.log), documentLog(inProcess.log)) << c.name;
        EXPECT_EQ(inHost.status, inProcess.status) << c.name;
        EXPECT_FALSE(inHost.rows.isEmpty()) << c.name;
    }
}

// The document's Open carries the ProtectionType get, and ShowFieldCodes the
// ReadOnlyRecommended get: two round trips fewer, and nothing else moves.
TEST_F(DocumentCallsHost, OpenAndTheRecommendationTravelWithTheGetsBesideThem)
{
    const Case cases[] = {{"plain", Doc::Plain},
                          {"protected", Doc::Protected},
                          {"recommended", Doc::Recommended},
                          {"field codes shown", Doc::Recommended, {}, 1, ole::DISP_E_EXCEPTION, {}, {}, 1, false, true}};
    for (const Case& c : cases) {
        const Doc doc = c.doc;
        const Outcome o = run(c, true);
        ASSERT_EQ(o.callTrips.size(), o.calls.size());
        const auto trip = [&](qsizetype index) { return index < 0 ? -1 : o.callTrips[index].section(u'@', 1).toInt(); };
        const qsizetype open = o.calls.indexOf(QStringLiteral("Open"));
        const qsizetype fieldCodes = o.calls.indexOf(QStringLiteral("ShowFieldCodes"));
        ASSERT_GT(open, 1);
        ASSERT_GT(fieldCodes, open);
        // Documents and Open go ahead of the protection's get, in the round
        // trip after the document's Version.
        EXPECT_EQ(o.calls.mid(open - 2, 4),
                  QStringList({QStringLiteral("Version"), QStringLiteral("Documents"), QStringLiteral("Open"), QStringLiteral("ProtectionType")}));
        EXPECT_EQ(trip(open), trip(open - 2) + 1);
        EXPECT_EQ(trip(open + 1), trip(open));
        // The recommendation is read right after the field codes, with them.
        EXPECT_EQ(o.calls.value(fieldCodes + 1), QStringLiteral("ReadOnlyRecommended"));
        EXPECT_EQ(trip(fieldCodes + 1), trip(fieldCodes));
        EXPECT_EQ(trip(fieldCodes), trip(fieldCodes - 4) + 1)
            << "Saved, ActiveWindow and View go ahead of ShowFieldCodes: " << o.calls.mid(fieldCodes - 4, 5).join(u' ').toStdString();
        EXPECT_EQ(o.calls.count(QStringLiteral("ProtectionType")), 1);
        EXPECT_EQ(o.calls.mid(fieldCodes + 2).count(QStringLiteral("ReadOnlyRecommended")), doc == Doc::Recommended ? 2 : 0)
            << "asked once; the puts of a recommended document's two saves under new names follow";
    }
}

// Where an answer changes what comes next, the calls after it go as before:
// an Open that fails is followed by no get at all; a ShowFieldCodes that
// fails takes nothing with it, and the recommendation is asked at the end;
// a job that only finds never asks it; a document reopened after a save
// under a new name asks no protection.
TEST_F(DocumentCallsHost, WhatAnAnswerChangesGoesAsBefore)
{
    const Outcome openFails = run({"open fails", Doc::Protected, QStringLiteral("Open")}, true);
    EXPECT_FALSE(openFails.calls.contains(QStringLiteral("ProtectionType")));
    EXPECT_FALSE(openFails.calls.contains(QStringLiteral("ShowFieldCodes")));

    const Outcome fieldCodesFail = run({"field codes fail", Doc::Recommended, QStringLiteral("ShowFieldCodes")}, true);
    const qsizetype fieldCodes = fieldCodesFail.calls.indexOf(QStringLiteral("ShowFieldCodes"));
    EXPECT_EQ(fieldCodesFail.calls.value(fieldCodes + 1), QStringLiteral("StoryRanges"));
    EXPECT_GT(fieldCodesFail.calls.indexOf(QStringLiteral("ReadOnlyRecommended")), fieldCodesFail.calls.lastIndexOf(QStringLiteral("Execute")))
        << "asked at the end, after the search";
    EXPECT_NE(tripOf(fieldCodesFail.callTrips, QStringLiteral("ReadOnlyRecommended")),
              tripOf(fieldCodesFail.callTrips, QStringLiteral("ShowFieldCodes")));

    const Outcome justFind = run({"just find", Doc::Recommended, {}, 1, ole::DISP_E_EXCEPTION, {}, {}, 1, true}, true);
    EXPECT_FALSE(justFind.calls.contains(QStringLiteral("ReadOnlyRecommended")));

    const Outcome recommended = run({"recommended", Doc::Recommended}, true);
    EXPECT_EQ(recommended.calls.count(QStringLiteral("Open")), 3) << "opened, then again after each save under a new name";
    EXPECT_EQ(recommended.calls.count(QStringLiteral("ProtectionType")), 1);
}

// A host that goes while Open or ShowFieldCodes carries a get goes in that
// one round trip: the program cannot tell at which of the two, and reads it
// as the first's, as it does for every call that travels with others.
TEST_F(DocumentCallsHost, AHostGoingAtAGetThatTravelsReadsAsGoingAtTheCallItTravelsWith)
{
    const Case atOpen{"gone at open", Doc::Protected, {}, 1, ole::DISP_E_EXCEPTION, {}, QStringLiteral("Open")};
    const Case atProtection{"gone at protection", Doc::Protected, {}, 1, ole::DISP_E_EXCEPTION, {}, QStringLiteral("ProtectionType")};
    const Outcome open = run(atOpen, true);
    const Outcome protection = run(atProtection, true);
    EXPECT_EQ(protection.rows, open.rows);
    EXPECT_EQ(documentLog(protection.log), documentLog(open.log));
    EXPECT_EQ(protection.rows, run(atOpen, false).rows) << "as Word in this process going at Open";

    const Case atFieldCodes{"gone at field codes", Doc::Recommended, {}, 1, ole::DISP_E_EXCEPTION, {}, QStringLiteral("ShowFieldCodes")};
    const Case atRecommended{"gone at recommended", Doc::Recommended, {}, 1, ole::DISP_E_EXCEPTION, {}, QStringLiteral("ReadOnlyRecommended")};
    const Outcome fieldCodes = run(atFieldCodes, true);
    const Outcome recommended = run(atRecommended, true);
    EXPECT_EQ(recommended.rows, fieldCodes.rows);
    EXPECT_EQ(recommended.rows, run(atFieldCodes, false).rows) << "as Word in this process going at ShowFieldCodes";
}

} // namespace
} // namespace scribane::testing
