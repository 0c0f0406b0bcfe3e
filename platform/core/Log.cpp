/*
 * Cuts each message to one bounded line, then sends it to stderr, the log file, the live captures
 * and the listeners, in that order. These targets are plain globals without a lock, so logging and
 * changing them must not overlap between threads. Quiet mode silences stderr alone.
 */
#include "platform/core/Log.h"

#include <algorithm>
#include <cstdio>

namespace rl {
namespace {
std::FILE* g_file = nullptr;
bool g_quiet = false;
std::vector<LogCapture*> g_captures;
std::vector<std::pair<int, LogListener>> g_listeners;
int g_nextListener = 1;

const char* prefix(LogLevel l) {
    switch (l) {
        case LogLevel::Log:
            return "";
        case LogLevel::Warning:
            return "warning: ";
        case LogLevel::Error:
            return "error: ";
    }
    return "";
}
}  // namespace

void logLine(LogLevel level, std::string_view raw) {
    // One line each, of bounded length, whatever the text holds.
    std::string bounded;
    std::string_view text = raw;
    // Copies only when the text has to change. A message 20 bytes over kMaxLogLine ends in "...
    // (20 more bytes)", a note that comes on top of the limit.
    if (raw.size() > kMaxLogLine || raw.find_first_of("\r\n") != std::string_view::npos) {
        bounded.assign(raw.substr(0, kMaxLogLine));
        for (char& c : bounded)
            if (c == '\n' || c == '\r') c = ' ';
        if (raw.size() > kMaxLogLine) bounded += cat(" ... (", raw.size() - kMaxLogLine, " more bytes)");
        text = bounded;
    }
    // A string_view need not end in a zero byte, so its length is passed along.
    if (!g_quiet) std::fprintf(stderr, "%s%.*s\n", prefix(level), int(text.size()), text.data());
    if (g_file) {
        std::fprintf(g_file, "%s%.*s\n", prefix(level), int(text.size()), text.data());
        // Flushed line by line so that the last lines before a crash reach the file.
        std::fflush(g_file);
    }
    for (LogCapture* c : g_captures) c->m_entries.push_back({level, std::string(text)});
    // Listeners run inside this loop, so they must not add or remove listeners, which would change
    // the vector under it.
    for (auto& [id, l] : g_listeners) l(level, text);
}

void setLogFile(const std::string& path) {
    if (g_file) std::fclose(g_file);
    // Appends to an existing file. An empty path or a failed open leaves g_file null, which turns
    // file output off.
    g_file = path.empty() ? nullptr : std::fopen(path.c_str(), "a");
}

void setLogQuiet(bool quiet) { g_quiet = quiet; }

LogCapture::LogCapture() { g_captures.push_back(this); }
LogCapture::~LogCapture() {
    // g_captures holds bare pointers, so a capture must leave the list before its memory goes.
    g_captures.erase(std::remove(g_captures.begin(), g_captures.end(), this), g_captures.end());
}

int LogCapture::count(std::string_view needle) const {
    return int(std::count_if(m_entries.begin(), m_entries.end(),
                             [&](const LogEntry& e) { return e.text.find(needle) != std::string::npos; }));
}

int LogCapture::count(LogLevel level, std::string_view needle) const {
    return int(std::count_if(m_entries.begin(), m_entries.end(), [&](const LogEntry& e) {
        return e.level == level && e.text.find(needle) != std::string::npos;
    }));
}

int addLogListener(LogListener l) {
    g_listeners.emplace_back(g_nextListener, std::move(l));
    // Ids count up from 1 and are not handed out again on removal, so a stale id does not hit a
    // newer listener.
    return g_nextListener++;
}

void removeLogListener(int id) {
    g_listeners.erase(std::remove_if(g_listeners.begin(), g_listeners.end(), [&](auto& p) { return p.first == id; }),
                      g_listeners.end());
}

}  // namespace rl
