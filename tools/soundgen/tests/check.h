// A minimal test runner: named test functions that record failed expectations.
#pragma once

#include <functional>
#include <string>

namespace check {

void registerTest(const std::string& name, std::function<void()> body);
void fail(const char* file, int line, const std::string& message);

// Exists for its constructor: a static object of this type registers a test before main runs.
struct Registration {
    Registration(const std::string& name, std::function<void()> body) {
        registerTest(name, std::move(body));
    }
};

} // namespace check

// The extra level lets arguments that are macros expand before ## pastes them.
#define CHECK_CONCAT2(a, b) a##b
#define CHECK_CONCAT(a, b) CHECK_CONCAT2(a, b)
// Declares the function, registers it under its own name, then opens its definition, so the test
// body follows the macro directly.
#define TEST(name)                                                                                 \
    static void name();                                                                            \
    static check::Registration CHECK_CONCAT(registration_, name)(#name, name);                     \
    static void name()

// A failure is recorded and the test carries on. The message is evaluated only on failure, and the
// do-while makes the macro a single statement, usable in an unbraced if.
#define EXPECT(condition, message)                                                                 \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            check::fail(__FILE__, __LINE__, std::string(#condition) + ": " + (message));           \
        }                                                                                          \
    } while (0)
