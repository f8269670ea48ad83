// MatchSoundsLike's American Soundex codes (the searches are in
// find_options_test.cpp).

#include "platform/word/find/find_sounds_like.h"

#include <gtest/gtest.h>

using namespace scribane::word;

namespace {

// Each pair is a word and its expected code; an empty expected code marks a word that gets no
// code, such as the Cyrillic name or one holding a digit.
TEST(SoundsLike, SoundexCodes)
{
    const std::pair<const char*, const char*> codes[] = {
        {"Robert", "R163"}, {"Rupert", "R163"}, {"Ashcraft", "A261"}, {"Tymczak", "T522"}, {"Pfister", "P236"},
        {"Honeyman", "H555"}, {"Lee", "L000"}, {"Jackson", "J250"}, {"fun", "F500"}, {"funny", "F500"},
        {"Müller", "M460"}, {"Ærøskøbing", ""}, {"Москва", ""}, {"a1", ""}};
    // The word itself is streamed into any failure message, so a failing pair can be told apart.
    for (const auto& [word, code] : codes)
        EXPECT_EQ(soundexCode(QString::fromUtf8(word)), QString::fromLatin1(code)) << word;
}

} // namespace
