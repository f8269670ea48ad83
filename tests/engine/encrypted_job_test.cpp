// Jobs over documents with a password to open (the fixtures encrypted by
// LibreOffice and by officecrypto-tool): the job's Password opens them and
// they are saved encrypted again; a wrong or missing password, like an empty
// file, gives each its error row naming the cause and leaves it byte for
// byte as it was.

#include "tests/engine/job_fixture.h"

#include "docx_fixture.h"

#include "platform/ole/ole_object.h"
#include "platform/ole/progid.h"

#include <QDir>

#include <map>
#include <vector>

namespace scribane::testing {
namespace {

using ole::OleObject;
using word::test::readFile;
using word::test::writeFile;

const QString kPassword = QStringLiteral("Grüße 42");

QString fixture(const QString& name)
{
    return QStringLiteral(SCRIBANE_FIXTURES_DIR "/word/encrypted/") + name;
}

class EncryptedJob : public JobTest {
protected:
    // Copies of both fixtures, under names with spaces and non-Latin letters.
    QStringList copies(const QString& prefix = QString())
    {
        const QString agile = path(prefix + QStringLiteral("a Отчёт agile.docx"));
        const QString standard = path(prefix + QStringLiteral("b Bericht standard.docx"));
        writeFile(agile, readFile(fixture(QStringLiteral("agile-officecrypto-tool.docx"))));
        writeFile(standard, readFile(fixture(QStringLiteral("standard-libreoffice.docx"))));
        return {agile, standard};
    }
    std::unique_ptr<TSettings> job(const QStringList& files, const QString& password)
    {
        auto settings = newSettings(files);
        settings->SetBackup(false);
        settings->SetPassword(password);
        addLine(*settings, QStringLiteral("confidential"), QStringLiteral("public"));
        return settings;
    }
    static QString textWith(const QString& file, const QString& password)
    {
        OleObject word = ole::createOleObject(QStringLiteral("Word.Application"));
        OleObject doc = word.getObject(QStringLiteral("Documents"))
                            .call(QStringLiteral("Open"), {file, false, true, false, password})
                            .toObject();
        const QString text = doc.getObject(QStringLiteral("Content")).get(QStringLiteral("Text")).toString();
        doc.call(QStringLiteral("Close"), {std::int32_t(0)});
        word.call(QStringLiteral("Quit"));
        return text;
    }
};

TEST_F(EncryptedJob, TheJobsPasswordOpensThemAndTheyAreSavedEncrypted)
{
    const QStringList files = copies();
    ASSERT_TRUE(runJob(job(files, kPassword)));
    EXPECT_TRUE(window.rows(TResultList::errors).empty()) << window.rows(TResultList::errors).front().text.toStdString();
    EXPECT_EQ(window.lastStatus(), QStringLiteral("Complete. 2 documents changed (2 processed)"));
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_TRUE(readFile(file).startsWith(QByteArray::fromHex("d0cf11e0a1b11ae1")));
        EXPECT_EQ(textWith(file, kPassword), QStringLiteral("The quarterly report is public.\rPrepared by Mira Sokol for the board.\r"));
    }
    // Nothing but the two documents in their folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// A document Word does not open gets a row that names the cause and is left
// byte for byte as it was. A document that needs a password, in a job that
// gives none, says so and names the option that holds it, whether the job
// tries none (alerts allowed) or its placeholder; a wrong password is
// Word's own "The password is incorrect."; an empty file says it is empty,
// and any other file that is no document is Word's "not a Word document".
TEST_F(EncryptedJob, EachDocumentNotOpenedHasARowNamingTheCause)
{
    const QString needsPassword = QStringLiteral("The document needs a password to open, and the job gives none: put it in "
                                                 "the job's option \"Password for open\" (Password in the settings file)");
    struct Case {
        const char* name;
        QString password;
        bool allowAlerts;
        bool encrypted;     // the two encrypted fixtures, else `content`
        QByteArray content; // one document of these bytes
        QString cause;      // the row after "<file>-" (or what it holds)
        bool causeIsWhole;
    };
    const std::vector<Case> cases = {
        {"no password, alerts off", QString(), false, true, {}, needsPassword, true},
        {"no password, alerts on", QString(), true, true, {}, needsPassword, true},
        {"a wrong password", QStringLiteral("Grusse 42"), false, true, {}, QStringLiteral("The password is incorrect."), false},
        {"an empty file", QString(), false, false, QByteArray(),
         QStringLiteral("The file is empty (0 bytes), so there is no document in it"), true},
        {"an empty file, with a password", kPassword, false, false, QByteArray(),
         QStringLiteral("The file is empty (0 bytes), so there is no document in it"), true},
        {"a text file", QString(), false, false, QByteArray("plain text, no package"), QStringLiteral("is not a Word document"),
         false},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString prefix = QStringLiteral("%1 ").arg(++round);
        QStringList files;
        if (c.encrypted) {
            files = copies(prefix);
        } else {
            files << path(prefix + QStringLiteral("c Пустой отчёт.docx"));
            writeFile(files.back(), c.content);
        }
        std::map<QString, FileState> before;
        for (const QString& file : files)
            before[file] = fileState(file);
        auto settings = job(files, c.password);
        settings->SetAllowAlerts(c.allowAlerts);
        ASSERT_TRUE(runJob(std::move(settings)));
        std::vector<RecordedRow> errors;
        for (const RecordedRow& row : window.rows(TResultList::errors))
            if (files.contains(row.fileName))
                errors.push_back(row);
        ASSERT_EQ(errors.size(), size_t(files.size()));
        for (size_t i = 0; i < errors.size(); ++i) {
            const QString& file = files[int(i)];
            EXPECT_EQ(errors[i].fileName, file);
            EXPECT_GT(errors[i].fileNumber, 0);
            if (c.causeIsWhole) {
                EXPECT_EQ(errors[i].text, file + QLatin1Char('-') + c.cause);
            } else {
                EXPECT_TRUE(errors[i].text.startsWith(file + QLatin1Char('-')) && errors[i].text.contains(c.cause))
                    << errors[i].text.toStdString();
            }
            EXPECT_FALSE(errors[i].text.contains(QStringLiteral("zorph")));
        }
        EXPECT_TRUE(window.rows(TResultList::changed).empty());
        for (const auto& [file, state] : before)
            EXPECT_EQ(fileState(file), state) << file.toStdString();
    }
}

} // namespace
} // namespace scribane::testing
