#pragma once
// What the document-property tests share: a Word Application and one small
// document in a temporary folder, and the DATE Word gives for a UTC time.

#include "docx_fixture.h"

#include "platform/ole/ole_object.h"
#include "platform/ole/progid.h"
#include "platform/word/word_registration.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace scribane::word::test {

// The DATE of a UTC time: Word gives dates as the local wall clock.
inline ole::OleVariant localDate(int year, int month, int day, int hour, int minute, int second)
{
    const QDateTime utc(QDate(year, month, day), QTime(hour, minute, second), QTimeZone::utc());
    return ole::OleVariant::fromQVariant(QVariant(utc.toLocalTime()));
}

class PropertyDocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerWordStandIn();
        word = ole::createOleObject(QStringLiteral("Word.Application"));
    }
    void TearDown() override { word.call(QStringLiteral("Quit")); }

    // Writes `builder` as the test's document and opens it.
    ole::OleObject open(const DocxBuilder& builder)
    {
        file = dir.filePath(QStringLiteral("props.docx"));
        builder.write(file);
        return reopen();
    }
    ole::OleObject reopen() { return word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {file}).toObject(); }

    QTemporaryDir dir;
    QString file;
    ole::OleObject word;
};

} // namespace scribane::word::test
