// Jobs over documents with a password to open (the fixtures encrypted by
// LibreOffice and by officecrypto-tool): the job's Password opens them and
// they are saved encrypted again; a wrong or missing password gives each its
// error row and leaves it byte for byte as it was.

#include "tests/engine/job_fixture.h"

#include "docx_fixture.h"

#include "platform/ole/ole_object.h"
#include "platform/ole/progid.h"

#include <QDir>

#include <map>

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

TEST_F(EncryptedJob, AWrongOrMissingPasswordGivesEachDocumentItsRowAndLeavesItAsItWas)
{
    // A wrong password, and none (the placeholder with alerts off).
    for (const QString& password : {QStringLiteral("Grusse 42"), QString()}) {
        SCOPED_TRACE(password.toStdString());
        const QStringList files = copies(password.isEmpty() ? QStringLiteral("none ") : QStringLiteral("wrong "));
        std::map<QString, FileState> before;
        for (const QString& file : files)
            before[file] = fileState(file);
        auto settings = job(files, password);
        settings->SetAllowAlerts(false);
        ASSERT_TRUE(runJob(std::move(settings)));
        std::vector<RecordedRow> errors;
        for (const RecordedRow& row : window.rows(TResultList::errors))
            if (files.contains(row.fileName))
                errors.push_back(row);
        ASSERT_EQ(errors.size(), 2u);
        for (size_t i = 0; i < errors.size(); ++i) {
            EXPECT_EQ(errors[i].fileName, files[int(i)]);
            EXPECT_TRUE(errors[i].text.contains(QStringLiteral("The password is incorrect."))) << errors[i].text.toStdString();
            EXPECT_FALSE(errors[i].text.contains(QStringLiteral("zorph")));
        }
        for (const auto& [file, state] : before)
            EXPECT_EQ(fileState(file), state) << file.toStdString();
    }
}

} // namespace
} // namespace scribane::testing
