// Runs test code in a child process whose standard output goes to a pipe, for
// code that prints and may end its process (a replay that differs exits), or
// that must not touch the test's own process (a full-disk limit, a recording
// that lasts the process's life). For the test binaries.
#pragma once

#include <functional>
#include <string>

struct ChildEnd {
    std::string said;    // everything the child wrote to standard output
    bool exited = false; // ended through exit or a return from `body`
    int status = -1;     // its exit status then
};

// Forks; the child runs `body` and exits with what it returns (flushing
// standard output first). A pipe, not a file: a file-size limit set by `body`
// would cut the console short.
ChildEnd runInChild(const std::function<int()>& body);
