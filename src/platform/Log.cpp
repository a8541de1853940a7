/*
 * Keeps one process-wide level and sink, and passes a message that reaches the level to the sink,
 * or to standard error when none is set.
 */
#include "platform/Log.h"

#include <cstdio>

namespace engine::Log {
namespace {
LogLevel g_level = LogLevel::Info;
std::function<void(LogLevel, std::string_view)> g_sink;
const char* Prefix(LogLevel l) {
    switch (l) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
        default: return "";
    }
}
}  // namespace

void SetLevel(LogLevel level) { g_level = level; }
LogLevel Level() { return g_level; }
void SetSink(std::function<void(LogLevel, std::string_view)> sink) { g_sink = std::move(sink); }
void Write(LogLevel level, std::string_view message) {
    // Repeats the header templates' test, which saves them the formatting, because Write can also
    // be called directly.
    if (level < g_level) return;
    if (g_sink) {
        g_sink(level, message);
        return;
    }
    // A string_view need not end in a null character, so the length is passed as the precision.
    std::fprintf(stderr, "[%s] %.*s\n", Prefix(level), static_cast<int>(message.size()), message.data());
}
}  // namespace engine::Log
