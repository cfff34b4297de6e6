// Watching a journal inside a run: the stack of the watched journals'
// replayers, the run's own record of what it looked for and watched (FILE_READ
// records), the viewer's keys and the pace of the replay being watched.
#include "platform/watch.h"

#include "platform/journal/journal_backend.h"
#include "platform/journal/journal_format.h"
#include "platform/journal/journal_pace.h"
#include "platform/journal/journal_recorder.h"
#include "platform/journal/journal_replayer.h"
#include "platform/journal/journal_watch.h"

#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <unistd.h>
#include <utility>
#include <vector>

namespace journal {

namespace {

using journalFormat::FileOutcome;

struct Watch {
    std::unique_ptr<JournalReplayer> replayer;
    // The pace's speed and unseen part as they were before the watch began:
    // a watched run that watches in turn sets its own.
    int doublingsBefore = 0;
    bool unseenBefore = false;
};

// Kept for the life of the process, like the run's own recorder and replayer:
// destructors of other globals may still call the services after exit() has begun.
std::vector<Watch>& watches() {
    static std::vector<Watch>* stack = new std::vector<Watch>();
    return *stack;
}

// Why a journal to watch could not be read, after "this game ".
std::string readProblem(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return "is missing";
    case EFBIG:
        return "is too big";
    case EISDIR:
    case EINVAL:
        return "is not a file";
    default:
        return "cannot be read";
    }
}

// The journal at `path` as the live run finds it: Read with its bytes, decoded
// into `decoded`, or Unreadable with why in `bytes`.
FileOutcome readLive(const std::string& path, std::string& bytes, journalFormat::Journal& decoded) {
    if (!files::readWhole(path, journalFormat::MAX_JOURNAL_BYTES, bytes)) {
        bytes = readProblem(errno);
        return FileOutcome::Unreadable;
    }
    const journalFormat::ReadStatus status = journalFormat::readJournal(bytes, decoded);
    if (status != journalFormat::ReadStatus::Ok) {
        bytes = journalFormat::describe(status);
        return FileOutcome::Unreadable;
    }
    return FileOutcome::Read;
}

} // namespace

JournalReplayer* watchedReplayer() {
    const std::vector<Watch>& stack = watches();
    return stack.empty() ? nullptr : stack.back().replayer.get();
}

JournalReplayer* answeringReplayer() {
    JournalReplayer* watched = watchedReplayer();
    return watched != nullptr ? watched : runReplayer();
}

void dropWatches() {
    while (watch::active()) {
        watch::stop();
    }
}

std::uint16_t serveViewerKey(int virtualKey, std::uint16_t (*live)(int virtualKey)) {
    const std::vector<Watch>& stack = watches();
    if (stack.empty()) {
        return live(virtualKey);
    }
    // The watch around the innermost one recorded its viewer's keys in its journal.
    JournalReplayer* viewer =
        stack.size() >= 2 ? stack[stack.size() - 2].replayer.get() : runReplayer();
    if (viewer != nullptr) {
        return viewer->key(virtualKey);
    }
    const std::uint16_t answer = live(virtualKey);
    if (JournalRecorder* recorder = runRecorder()) {
        recorder->key(virtualKey, answer);
    }
    return answer;
}

void ReplayPace::setDoublings(int doublings) {
    speed = std::clamp(doublings, watch::SLOWEST_DOUBLINGS, watch::FASTEST_DOUBLINGS);
    reanchor();
}

void ReplayPace::setUnseen(bool unseen) {
    hidden = unseen;
    if (!unseen) {
        reanchor();
    }
}

void ReplayPace::anchor(std::uint32_t tick, std::uint32_t now) {
    anchored = true;
    anchorTick = tick;
    anchorLive = now;
}

void ReplayPace::reading(std::uint32_t tick, std::uint32_t now, bool hurried) {
    // Differences of both clocks are taken unsigned, so they may wrap; the
    // pace is counted from again long before they could.
    constexpr std::uint32_t LONGEST_SPAN_MS = 1u << 30;
    const std::uint32_t step = tick - lastTick;
    lastTick = tick;
    waiting = false;
    lateMs = 0;
    if (hurried) {
        anchored = false;
        return;
    }
    if (!anchored || step > LONGEST_STEP_MS || tick - anchorTick > LONGEST_SPAN_MS) {
        anchor(tick, now); // a step back is a huge step forward, unsigned
        return;
    }
    const std::uint64_t recorded = tick - anchorTick;
    const std::uint64_t offset = speed >= 0 ? recorded >> speed : recorded << -speed;
    const std::uint32_t passed = now - anchorLive;
    if (offset > passed) {
        waiting = true;
        due = anchorLive + static_cast<std::uint32_t>(offset);
        return;
    }
    lateMs = static_cast<std::uint32_t>(passed - offset);
    if (lateMs > LONGEST_LATE_MS) {
        anchor(tick, now);
        lateMs = 0;
    }
}

std::uint32_t ReplayPace::restAt(std::uint32_t now) const {
    if (!waiting) {
        return 0;
    }
    const std::uint32_t rest = due - now;
    // Past due, `rest` wraps to far more than any wait.
    return rest <= (std::uint32_t{1} << 31) ? rest : 0;
}

bool ReplayPace::showsFrame(bool watching) const {
    if (watching && hidden) {
        return false;
    }
    return speed <= 0 || lateMs * REFRESH_HZ <= 1000;
}

ReplayPace& replayPace() {
    static ReplayPace pace;
    return pace;
}

void keepPace(std::uint32_t tick, const LiveServices& live) {
    ReplayPace& pace = replayPace();
    pace.reading(tick, live.tickCount(), watch::active() && pace.unseen());
    for (std::uint32_t rest = pace.restAt(live.tickCount()); rest > 0;
         rest = pace.restAt(live.tickCount())) {
        live.sleep(std::min(rest, ReplayPace::LONGEST_WAIT_MS));
    }
}

} // namespace journal

namespace watch {

bool fileFound(const std::string& path) {
    if (JournalReplayer* answering = journal::answeringReplayer()) {
        return answering->fileFound();
    }
    const bool found = ::access(path.c_str(), F_OK) == 0;
    if (JournalRecorder* recorder = journal::runRecorder()) {
        recorder->file(
            found ? journalFormat::FileOutcome::Found : journalFormat::FileOutcome::Missing, "");
    }
    return found;
}

Opening start(const std::string& path) {
    using journalFormat::FileOutcome;
    std::string bytes;
    journalFormat::Journal watched;
    FileOutcome outcome = FileOutcome::Unreadable;
    Opening opening;
    if (JournalReplayer* answering = journal::answeringReplayer()) {
        outcome = answering->fileRead(bytes);
        if (outcome == FileOutcome::Read) {
            // Bytes the recorded run read as a journal; a hostile journal's may not be one.
            const journalFormat::ReadStatus status = journalFormat::readJournal(bytes, watched);
            if (status != journalFormat::ReadStatus::Ok) {
                opening.problem = journalFormat::describe(status);
                return opening;
            }
        }
    } else {
        outcome = journal::readLive(path, bytes, watched);
        if (JournalRecorder* recorder = journal::runRecorder()) {
            recorder->file(outcome, bytes);
        }
    }
    if (outcome != FileOutcome::Read) {
        opening.problem = bytes;
        return opening;
    }
    std::vector<journal::Watch>& stack = journal::watches();
    if (stack.size() >= static_cast<std::size_t>(MAX_DEPTH)) {
        opening.problem = "is watched inside too many others";
        return opening;
    }
    opening.ok = true;
    opening.scores = watched.trailer.scores;
    journal::ReplayPace& pace = journal::replayPace();
    journal::Watch entry;
    entry.replayer = std::make_unique<JournalReplayer>(path, std::move(watched), false,
                                                       JournalReplayer::Ending::ThrowsEnded);
    entry.doublingsBefore = pace.doublings();
    entry.unseenBefore = pace.unseen();
    stack.push_back(std::move(entry));
    pace.reanchor();
    return opening;
}

bool active() {
    return !journal::watches().empty();
}

void stop() {
    std::vector<journal::Watch>& stack = journal::watches();
    if (stack.empty()) {
        return;
    }
    journal::ReplayPace& pace = journal::replayPace();
    pace.setDoublings(stack.back().doublingsBefore);
    pace.setUnseen(stack.back().unseenBefore);
    pace.reanchor();
    stack.pop_back();
}

} // namespace watch
