// Between the journal's files only: the run's own recorder and replayer
// (journal.cpp) and the watched journals' replayers (journal_watch.cpp), as
// each side sees the other.
#pragma once

class JournalRecorder;
class JournalReplayer;

namespace journal {

// The run's own, or null: a run records or replays, or neither (a test).
JournalRecorder* runRecorder();
JournalReplayer* runReplayer();

// The innermost watch's replayer; null while no watch runs.
JournalReplayer* watchedReplayer();
// Who answers the services: the innermost watch, else the run's own replay;
// null for live answers.
JournalReplayer* answeringReplayer();

// Ends every watch without a word: the run itself is ending.
void dropWatches();

} // namespace journal
