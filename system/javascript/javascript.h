// The script host: one JavaScript heap, the engine's script functions, the script contract.
#pragma once

// Starts the interpreter and runs the settings script; -1 when the interpreter can't start.
int jsInit();
// Evaluates the script library and the player's declarations.
void jsRunPlayerScripts();
// Destroys the interpreter.
void jsDeinit();
