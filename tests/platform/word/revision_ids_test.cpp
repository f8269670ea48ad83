// Revision ids are unique in the whole document: tracked replacements in the
// body, notes, comments, text boxes, headers and footers never share an id,
// and every new id is above the ids in use.

#include "nothing_lost_cases.h"
#include "word_fixtures.h"

#include "platform/ole/progid.h"
#include "platform/word/word_registration.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

namespace scribane::word::test {
namespace {

TEST(RevisionIds, TrackedReplacementsInEveryStoryShareNoId)
{
    registerWordStandIn();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("all.docx"));
    allStoriesDocument().settingsXml("<w:trackRevisions/>").write(file);

    ole::OleObject word = ole::createOleObject(QStringLiteral("Word.Application"));
    ole::OleObject document = word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {file}).toObject();
    replaceInEveryStory(document, QStringLiteral("alpha"), QStringLiteral("omega"));
    document.call(QStringLiteral("Close"), {std::int32_t(-1)});
    word.call(QStringLiteral("Quit"));

    const QRegularExpression revision(QStringLiteral("<w:(ins|del|rPrChange|pPrChange) w:id=\"(\\d+)\""));
    std::set<int> ids;
    int count = 0;
    QStringList partsWithRevisions;
    for (const char* part : {"word/document.xml", "word/footnotes.xml", "word/endnotes.xml", "word/comments.xml", "word/header1.xml",
                             "word/header2.xml", "word/header3.xml", "word/footer1.xml"}) {
        const QString xml = QString::fromUtf8(entryBytes(file, part));
        for (const QRegularExpressionMatch& match : revision.globalMatch(xml)) {
            ++count;
            ids.insert(match.captured(2).toInt());
            if (!partsWithRevisions.contains(QLatin1String(part)))
                partsWithRevisions.append(QLatin1String(part));
        }
    }
    EXPECT_EQ(partsWithRevisions.size(), 8) << partsWithRevisions.join(u' ').toStdString();
    EXPECT_EQ(static_cast<int>(ids.size()), count) << "an id is used twice";
    // The fixture's highest id in use is 1 (a footnote, an endnote).
    EXPECT_GT(*ids.begin(), 1);
}

} // namespace
} // namespace scribane::word::test
