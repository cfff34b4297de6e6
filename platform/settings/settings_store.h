// Between the settings back end and its tests only: the store behind
// settings::current() and settings::change(), over a settings file whose place
// is given, so that a test can make fresh stores of its own.
#pragma once

#include "platform/settings.h"

#include <string>

namespace settings {

class SettingsStore {
  public:
    // Keeps the settings in the file at `path` ("" for none: the defaults, never
    // saved). `replaying` says whether a journal is being replayed, when nothing
    // is saved.
    SettingsStore(std::string path, bool (*replaying)());

    // As settings::current(): the file is read at the first call (or change),
    // and each of its problems is said on standard output.
    const Settings& current();
    // As settings::change(): saves at once, unless nothing changed or the file
    // is not to be saved; each reason not to save is said once, each failed
    // save on its own.
    void change(const Settings& changed);

  private:
    void readOnce();
    void save();

    std::string path;
    bool (*replaying)();
    bool read = false;
    Settings held;
    // Why the file is never written over, for the console; nullptr while it may be.
    const char* keptBecause = nullptr;
    bool keptSaid = false;
    // The last failed save's line, said once until a save works or fails otherwise.
    std::string failureSaid;
};

} // namespace settings
