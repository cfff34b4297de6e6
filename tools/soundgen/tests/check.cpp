/*
 * Keeps the list of tests and runs them one after another in main. Registration fills the list
 * during static initialisation, before main starts. Failed expectations only raise a shared
 * counter, which main clears before each test and reads afterwards to decide between PASS and
 * FAIL.
 */
#include "check.h"

#include <cstdio>
#include <exception>
#include <vector>

namespace check {

namespace {

struct Test {
    std::string name;
    std::function<void()> body;
};

// A function-local static is built on first use, so registrations from other source files work in
// whatever order their statics are initialised.
std::vector<Test>& tests() {
    static std::vector<Test> all;
    return all;
}

int currentFailures = 0;

} // namespace

void registerTest(const std::string& name, std::function<void()> body) {
    tests().push_back({name, std::move(body)});
}

void fail(const char* file, int line, const std::string& message) {
    std::printf("  %s:%d: %s\n", file, line, message.c_str());
    currentFailures++;
}

} // namespace check

int main() {
    int passed = 0;
    int failed = 0;
    for (const check::Test& test : check::tests()) {
        check::currentFailures = 0;
        try {
            test.body();
        } catch (const std::exception& error) {
            // An escaping exception counts as one failure, and the remaining tests still run.
            check::fail(__FILE__, __LINE__, std::string("unexpected exception: ") + error.what());
        }
        std::printf("%s %s\n", check::currentFailures == 0 ? "PASS" : "FAIL", test.name.c_str());
        (check::currentFailures == 0 ? passed : failed)++;
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
