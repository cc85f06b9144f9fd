/*
 * Sends log lines to stderr or a replaceable sink, with one mutex guarding the sink and an atomic
 * switch that silences diagnostics only.
 */
#include "platform/log/log.hpp"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace jf::Log {
namespace {

std::atomic<bool> diagnosticsOn{true};
std::mutex sinkMutex;
Sink currentSink = nullptr;
void* currentUser = nullptr;

void Write(std::string_view level, std::string_view text) {
    // The lock is held while the sink runs, so lines never interleave, but a sink must not log or
    // call `SetSink` itself: the mutex is not recursive.
    std::lock_guard lock(sinkMutex);
    if (currentSink) {
        currentSink(level, text, currentUser);
        return;
    }
    // Lengths are passed because a string_view need not end in a null.
    std::fprintf(stderr, "jestfall %.*s: %.*s\n", static_cast<int>(level.size()), level.data(),
                 static_cast<int>(text.size()), text.data());
}

}  // namespace

void Diagnostic(std::string_view text) {
    if (diagnosticsOn.load(std::memory_order_relaxed)) Write("diagnostic", text);
}

void Warning(std::string_view text) { Write("warning", text); }

void Error(std::string_view text) { Write("error", text); }

void SetDiagnosticsEnabled(bool enabled) { diagnosticsOn.store(enabled, std::memory_order_relaxed); }

bool DiagnosticsEnabled() { return diagnosticsOn.load(std::memory_order_relaxed); }

void SetSink(Sink sink, void* user) {
    std::lock_guard lock(sinkMutex);
    currentSink = sink;
    currentUser = user;
}

}  // namespace jf::Log
