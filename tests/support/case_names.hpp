#pragma once
// Names for the cases of table-driven tests.

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace jf::testing {

/// Names each case of a parameterised test by its `title`, every character that a test name
/// cannot hold turned into '_'.
struct ByTitle {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        std::string name = info.param.title;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    }
};

}  // namespace jf::testing
