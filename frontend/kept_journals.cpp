#include "frontend/kept_journals.h"

#include "platform/journal.h"

#include <cctype>
#include <cstdio>
#include <dirent.h>
#include <set>
#include <unistd.h>

namespace {

constexpr const char* PREFIX = "journal-";
constexpr const char* SUFFIX = ".zbj";

bool isKeptJournal(const std::string& file) {
    const std::string prefix = PREFIX;
    const std::string suffix = SUFFIX;
    return file.size() > prefix.size() + suffix.size() &&
           file.compare(0, prefix.size(), prefix) == 0 &&
           file.compare(file.size() - suffix.size(), suffix.size(), suffix) == 0;
}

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

void keepJournalsOfTable(const HighScoreTable& table, int position) {
    if (!journal::recording()) {
        return;
    }
    if (position != NO_PLACE) {
        journal::keepCopy(keptJournalName(table.entry(position)));
    }

    std::set<std::string> wanted;
    for (int i = 0; i < HIGH_SCORE_COUNT; ++i) {
        wanted.insert(keptJournalName(table.entry(i)));
    }
    DIR* directory = opendir(".");
    if (directory == nullptr) {
        return;
    }
    std::set<std::string> fallen;
    while (const dirent* found = readdir(directory)) {
        if (isKeptJournal(found->d_name) && wanted.count(found->d_name) == 0) {
            fallen.insert(found->d_name);
        }
    }
    closedir(directory);
    for (const std::string& file : fallen) {
        ::unlink(file.c_str());
    }
}
