#pragma once
// Names for the cases of a parameterised test, so a listing (and CTest) shows
// what each case is instead of the bytes of its parameter:
//
//   INSTANTIATE_TEST_SUITE_P(Cases, FindErrors, ::testing::ValuesIn(ErrorCases),
//                            NamedBy<&ErrorCase::name>());
//
// The name is the case's position followed by the chosen text fields, every
// character but letters and digits turned into "_" (positions keep names
// unique).

#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>

namespace scribane::testing {

inline std::string CaseName(std::size_t index, std::initializer_list<std::string_view> texts)
{
    std::string name = std::to_string(index);
    for (const std::string_view text : texts) {
        name += '_';
        for (const char c : text)
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
}

template <auto... Fields>
struct NamedBy {
    template <class Param>
    std::string operator()(const ::testing::TestParamInfo<Param>& info) const
    {
        return CaseName(info.index, {std::string_view(info.param.*Fields)...});
    }
};

} // namespace scribane::testing
