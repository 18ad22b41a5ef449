// Asset files watched for changes in tool mode: each watched file has the record it was loaded
// into and the reload that refreshes that record in place. A bounded number of files is checked
// per frame, round robin, so the cost stays flat with hundreds of assets; a changed file reloads at
// its next check that finds it unchanged (and not empty), so a file being written is not read half way.
#pragma once

constexpr int ASSET_WATCH_CHECKS_PER_FRAME = 32;  // files examined per frame at most

// Reloads path into target; 1 when the new file is in use, 0 when it was refused (the last good
// version stays, after one error line).
typedef int (*AssetReload)(void *target, const char *path);

// Forgets every watched file and turns watching off.
void assetWatchInit();
// Turns watching on (tool mode) or off; while off, assetWatchAdd records nothing.
void assetWatchSetEnabled(int on);
// Returns 1 while watching is on.
int assetWatchIsEnabled();
// Watches path for target (one file per target: a second call replaces the first); records its
// current state, so only later changes reload. Safe from any thread.
void assetWatchAdd(void *target, const char *path, AssetReload reload);
// Stops watching for target (its record is being released). Safe from any thread.
void assetWatchForget(void *target);
// Examines up to ASSET_WATCH_CHECKS_PER_FRAME files and reloads those that changed; returns how many
// reloads ran (successful or not). Main thread.
int assetWatchUpdate();
// Returns the number of watched files.
int assetWatchCount();
// Logs that a changed file was refused and its last good version stays: as the one error line when the
// loader logged no error since errorsBefore (debugErrorCount), else as a warning after the loader's.
void assetReloadRefused(unsigned errorsBefore, const char *format, ...) __attribute__((format(printf, 2, 3)));
