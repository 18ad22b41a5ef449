// Script functions: music, playlist and settings; sync tracks.
#pragma once

#include <duktape.h>

// Registers the sound and playlist group with the music and length settings.
void bindingsSoundRegister(duk_context *ctx);
// Registers the sync editor group.
void bindingsSyncRegister(duk_context *ctx);
