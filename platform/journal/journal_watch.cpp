// Watching a journal inside a run: the watched journals' replayers and the
// run's own record of what was watched.
#include "platform/watch.h"

#include <unistd.h>

namespace watch {

bool fileFound(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

Opening start(const std::string&) {
    Opening opening;
    opening.problem = "cannot be watched yet";
    return opening;
}

bool active() {
    return false;
}

void stop() {}

} // namespace watch
