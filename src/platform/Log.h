// Diagnostic log with levels. Lines go to standard error; tests can capture them.
#pragma once

#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3, Off = 4 };

namespace Log {
void SetLevel(LogLevel level);
LogLevel Level();
// Replaces the sink (nullptr restores standard error). Used by tests and the in-game console.
void SetSink(std::function<void(LogLevel, std::string_view)> sink);
void Write(LogLevel level, std::string_view message);

template <class... A>
void Debug(fmt::format_string<A...> f, A&&... a) {
    if (Level() <= LogLevel::Debug) Write(LogLevel::Debug, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void Info(fmt::format_string<A...> f, A&&... a) {
    if (Level() <= LogLevel::Info) Write(LogLevel::Info, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void Warning(fmt::format_string<A...> f, A&&... a) {
    if (Level() <= LogLevel::Warning) Write(LogLevel::Warning, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void Error(fmt::format_string<A...> f, A&&... a) {
    if (Level() <= LogLevel::Error) Write(LogLevel::Error, fmt::format(f, std::forward<A>(a)...));
}
}  // namespace Log

}  // namespace engine
