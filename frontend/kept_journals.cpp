#include "frontend/kept_journals.h"

#include "platform/journal.h"

#include <cctype>
#include <cstdio>
#include <set>
#include <unistd.h>

namespace {

constexpr const char* PREFIX = "journal-";
constexpr const char* SUFFIX = ".zbj";

} // namespace

std::string keptJournalName(const HighScoreEntry& entry) {
    std::string name = PREFIX + std::to_string(entry.score) + "-";
    for (const char c : nameOf(entry)) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (std::isalnum(u) && u < 0x80) {
            name += static_cast<char>(std::tolower(u));
        } else if (c == ' ') {
            name += '_';
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", u);
            name += escaped;
        }
    }
    return name + SUFFIX;
}

namespace {

// The table's folder as its path names it, slash included: none for a bare
// name, so the journals' names stay bare on the console too.
std::string tableFolderPrefix() {
    const std::string& tablePath = highScoreFilePath();
    return tablePath.substr(0, tablePath.rfind('/') + 1);
}

} // namespace

std::string keptJournalPath(const HighScoreEntry& entry) {
    return tableFolderPrefix() + keptJournalName(entry);
}

void keepJournalsOfTable(const HighScoreTable& table, int position) {
    if (!journal::recording()) {
        return;
    }
    const std::string prefix = tableFolderPrefix();
    if (position != NO_PLACE) {
        journal::keepCopy(prefix + keptJournalName(table.entry(position)));
    }
    // Only names this game makes, of entries it knew: a file of the same name
    // is one it kept. Several entries may share one name, and one may stay.
    std::set<std::string> wanted;
    for (int i = 0; i < HIGH_SCORE_COUNT; ++i) {
        wanted.insert(keptJournalName(table.entry(i)));
    }
    for (const HighScoreEntry& gone : table.leftWithLastSave()) {
        const std::string name = keptJournalName(gone);
        if (wanted.count(name) == 0) {
            ::unlink((prefix + name).c_str());
        }
    }
}
