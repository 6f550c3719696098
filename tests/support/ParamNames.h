// Test names made from a case's description: gtest allows only letters,
// digits and underscores.
#pragma once

#include <cctype>
#include <string>

namespace testing_support {

inline std::string caseName(std::string what) {
    for (char& ch : what)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return what;
}

// For INSTANTIATE_TEST_SUITE_P over cases with a `what`.
inline constexpr auto byWhat = [](const auto& info) { return caseName(info.param.what); };

}  // namespace testing_support
