// The view's characters are kept with a gap at the last edit, so a replace-all
// moving through a long story does not move the rest of it on every edit.
// Whatever the gap does, every read must give the characters a plain string
// edited the same way holds, and a search subject must read right from its
// start and a look-behind's width before it.

#include "platform/word/story/view_buffer.h"

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <random>

using namespace scribane::word;

namespace {

// Every character read three ways: by position, as a copy, through a subject.
void expectSame(const ViewBuffer& buffer, const QString& model, int subjectFirst)
{
    ASSERT_EQ(buffer.size(), model.size());
    for (int k = 0; k < model.size(); ++k)
        ASSERT_EQ(buffer.at(k), model[k]) << "at " << k;
    const int size = static_cast<int>(model.size());
    EXPECT_EQ(buffer.mid(size / 3, size / 2), model.mid(size / 3, size / 2));
    const int first = std::clamp(subjectFirst, 0, size);
    const char16_t* subject = buffer.subjectFrom(first);
    for (int k = first; k < size; ++k)
        ASSERT_EQ(subject[k], model[k].unicode()) << "subject from " << first << " at " << k;
}

TEST(ViewBuffer, EditsReadAsAPlainStringEditedTheSameWay)
{
    std::mt19937 random(4242);
    QString model;
    for (int k = 0; k < 3000; ++k)
        model += QChar(u'a' + k % 26);
    ViewBuffer buffer;
    buffer.assign(model);
    int pos = 0;
    for (int step = 0; step < 2000 && !::testing::Test::HasFailure(); ++step) {
        // Mostly forward, as a replace-all goes; now and then back, or a
        // whole reading, or text copied from the view itself.
        const unsigned kind = random() % 20;
        if (kind == 0)
            pos = static_cast<int>(random() % static_cast<unsigned>(model.size() + 1));
        const int n = std::min(static_cast<int>(random() % 6), static_cast<int>(model.size()) - pos);
        QString text;
        if (kind == 1) {
            text = buffer.mid(pos / 2, 40);
        } else {
            const int length = static_cast<int>(random() % (kind == 2 ? 600 : 7));
            for (int c = 0; c < length; ++c)
                text += QChar(u'A' + static_cast<char16_t>(random() % 26));
        }
        buffer.replace(pos, n, text);
        model.replace(pos, n, text);
        pos = std::min(pos + static_cast<int>(text.size()) + static_cast<int>(random() % 30), static_cast<int>(model.size()));
        // The next search starts where the edit left off, looking back a
        // little, or (rarely) far back.
        const int first = kind == 3 ? pos - 500 : pos - static_cast<int>(random() % (ViewBuffer::kMirror + 1));
        expectSame(buffer, model, first);
        if (kind == 4) {
            EXPECT_EQ(buffer.whole(), model);
        }
    }
    EXPECT_EQ(buffer.whole(), model);
}

TEST(ViewBuffer, WholeReadingIsTheViewAndEditsLeaveCopiesAlone)
{
    ViewBuffer buffer;
    buffer.assign(QStringLiteral("one two three"));
    buffer.replace(4, 3, QStringLiteral("2"));
    const QString copy = buffer.whole();
    EXPECT_EQ(copy, QStringLiteral("one 2 three"));
    buffer.replace(0, 3, QStringLiteral("1"));
    buffer.replace(buffer.size() - 5, 5, QStringLiteral("3"));
    EXPECT_EQ(copy, QStringLiteral("one 2 three"));
    EXPECT_EQ(buffer.whole(), QStringLiteral("1 2 3"));
    EXPECT_EQ(buffer.whole().size(), 5);
}

} // namespace
