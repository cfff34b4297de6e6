// Which journal the run keeps or plays, from the command line.
#pragma once

#include "app/options.h"

// Starts recording (into the file asked for, or the last run's journal) or
// replaying. Returns 0, or the exit status for a journal that cannot be played.
int startJournal(const CommandLine& commandLine);
