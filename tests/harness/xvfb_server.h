// A private X server for one test: started on a display it picks itself, ended
// when the object goes.
#pragma once

#include <string>
#include <sys/types.h>

class XvfbServer {
  public:
    XvfbServer(int width = 1024, int height = 768);
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool running() const { return pid > 0 && !displayName.empty(); }
    const std::string& display() const { return displayName; } // ":N"

  private:
    pid_t pid = -1;
    std::string displayName;
};
