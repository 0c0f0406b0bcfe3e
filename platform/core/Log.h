#pragma once
// The debug log: log, warning and error lines to stderr and to a log file.
// Tests capture lines with LogCapture.
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace rl {

enum class LogLevel { Log, Warning, Error };

/// Longer lines are cut to this many bytes (the cut is marked); line breaks become spaces.
constexpr std::size_t kMaxLogLine = 4096;

/// Writes one line. Thread-compatible only: the game runs on one thread.
void logLine(LogLevel level, std::string_view text);
/// Also append every line to this file from now on (empty path closes it).
void setLogFile(const std::string& path);
/// Silences stderr (the log file and captures still receive lines).
void setLogQuiet(bool quiet);

template <class... A>
std::string cat(const A&... a) {
    std::ostringstream s;
    (s << ... << a);
    return s.str();
}

template <class... A>
void logInfo(const A&... a) {
    logLine(LogLevel::Log, cat(a...));
}
template <class... A>
void logWarning(const A&... a) {
    logLine(LogLevel::Warning, cat(a...));
}
template <class... A>
void logError(const A&... a) {
    logLine(LogLevel::Error, cat(a...));
}

struct LogEntry {
    LogLevel level;
    std::string text;
};

/// Collects every line written while it lives (nested captures all receive lines).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::vector<LogEntry>& entries() const { return m_entries; }
    /// Number of lines that contain `needle` (at `level`, or at any level).
    int count(std::string_view needle) const;
    int count(LogLevel level, std::string_view needle = {}) const;
    bool contains(std::string_view needle) const { return count(needle) > 0; }
    void clear() { m_entries.clear(); }

private:
    friend void logLine(LogLevel, std::string_view);
    std::vector<LogEntry> m_entries;
};

/// Called for every line (the launcher's script checks listen here).
using LogListener = std::function<void(LogLevel, std::string_view)>;
int addLogListener(LogListener l);
void removeLogListener(int id);

}  // namespace rl
