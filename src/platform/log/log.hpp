#pragma once
// The diagnostic log: short progress texts from the engine and the game. The game switches it
// off for a normal run; errors about bad input are not diagnostics and always reach stderr.

#include <string_view>

namespace jf::Log {

/// Writes one diagnostic line to stderr, unless the diagnostic log has been switched off.
void Diagnostic(std::string_view text);

/// Writes one warning line to stderr (bad input that the game survives), whatever the switch says.
void Warning(std::string_view text);

/// Writes one error line to stderr (bad input that stopped something), whatever the switch says.
void Error(std::string_view text);

/// Switches the diagnostic log on or off for the whole run; warnings and errors stay on.
void SetDiagnosticsEnabled(bool enabled);

/// True while diagnostic lines are written.
bool DiagnosticsEnabled();

/// Sends every line to `sink` instead of stderr (tests capture lines); nullptr restores stderr.
/// The sink receives the level ("diagnostic", "warning", "error") and the text.
using Sink = void (*)(std::string_view level, std::string_view text, void* user);
void SetSink(Sink sink, void* user = nullptr);

}  // namespace jf::Log
