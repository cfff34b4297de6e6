#include "app/journal_start.h"

#include "platform/journal.h"
#include "platform/window.h"

#include <cstdlib>

#ifndef ZORBLAX_VERSION
#error "ZORBLAX_VERSION must be defined by the build (the CMake project version)"
#endif

int startJournal(const CommandLine& commandLine) {
    if (commandLine.replayFiles.empty()) {
        const std::string file =
            commandLine.recordFile.empty() ? journal::LAST_RUN_FILE : commandLine.recordFile;
        journal::startRecording(file, ZORBLAX_VERSION);
        return EXIT_SUCCESS;
    }
    // One journal at a time is played in a window (the command line holds to that).
    const int status = journal::startReplay(commandLine.replayFiles.front(), commandLine.verify);
    if (status == EXIT_SUCCESS && commandLine.verify) {
        // As fast as it can be drawn: the window does not wait for the screen.
        // Must come before gameWindow::open, which reads the variable only then.
        setenv(gameWindow::NO_FRAME_PACING_VARIABLE, "1", 1);
    }
    return status;
}
