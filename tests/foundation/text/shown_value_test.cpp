// Values quoted in messages: whole up to a few hundred characters, a longer
// one by its start and length, never cut inside a character.

#include "foundation/text/shown_value.h"

#include <gtest/gtest.h>

namespace scribane {
namespace {

TEST(ShownValue, ALongValueIsShownByItsStartAndLength)
{
    EXPECT_EQ(ShownValue(QStringLiteral("abc")), QStringLiteral("abc"));
    const QString limit(ShownValueLength, QLatin1Char('a'));
    EXPECT_EQ(ShownValue(limit), limit);
    EXPECT_EQ(ShownValue(limit + QLatin1Char('b')), limit + QStringLiteral("... (201 characters)"));
    // A character outside the basic plane is kept whole or left out whole.
    const QString wide = QString(ShownValueLength - 1, QLatin1Char('a')) + QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("tail");
    EXPECT_EQ(ShownValue(wide), QString(ShownValueLength - 1, QLatin1Char('a')) + QStringLiteral("... (205 characters)"));
}

} // namespace
} // namespace scribane
