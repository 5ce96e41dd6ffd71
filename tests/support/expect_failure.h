#pragma once
// Checks that a call fails with one kind of exception and one exact message.

#include <exception>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include <gtest/gtest.h>

namespace tintorel_test {

// Returns the caught exception's message (or "" when none of kind E came), so a caller can
// check more of it; a failure of another kind, or none, fails the test.
template <typename E, typename Call>
std::string ExpectFailure(Call&& call, std::string_view message) {
    try {
        call();
    } catch (const std::exception& e) {
        if constexpr (!std::is_same_v<E, std::exception>) {
            if (dynamic_cast<const E*>(&e) == nullptr) {
                ADD_FAILURE() << "expected " << typeid(E).name() << " \"" << message << "\", got "
                              << typeid(e).name() << " \"" << e.what() << "\"";
                return {};
            }
        }
        EXPECT_EQ(std::string_view(e.what()), message);
        return e.what();
    }
    ADD_FAILURE() << "expected " << typeid(E).name() << " \"" << message << "\", got no failure";
    return {};
}

}  // namespace tintorel_test
