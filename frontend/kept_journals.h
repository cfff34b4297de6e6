// The journals kept beside the high-score table: one for each entry a recorded
// run made, named after the entry's score and name, so that a player can watch
// the game behind it with --replay. The frontend's screens include this.
#pragma once

#include "frontend/high_scores.h"

#include <string>

// "journal-<score>-<name>.zbj": letters and digits as they are (lower case, as
// the table comes to show them), a blank as '_', anything else as %XX.
std::string keptJournalName(const HighScoreEntry& entry);
// Where the entry's kept journal is: its name in the table's folder.
std::string keptJournalPath(const HighScoreEntry& entry);

// After a save that put this run's game at `position` (NO_PLACE: nowhere):
// keeps the run's journal under the entry's name in the table's folder, and
// removes the kept journals of the entries that save took out of the table
// (HighScoreTable::leftWithLastSave). Any other file there, a player's own
// journals among them, is left alone. Does nothing unless the run is recorded.
void keepJournalsOfTable(const HighScoreTable& table, int position);
