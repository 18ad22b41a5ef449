// Puts the engine's modules back to their start-up state between tests.
#pragma once

// Resets log, clock, registry, window settings, input, settings block and image pixel budget; verbose on or off.
void resetEngineModules(int verbose);
