// The demo's music, analysed once while the demo loads, beside the loading (on a worker when there
// are workers, else on a thread of its own), and looked up by demo time: loudness, a spectrum of
// bands, onsets, beats and tempo. Every value is a function of the time asked for, whatever the
// audio device plays.
#pragma once

#include "system/audio/analysisCompute.h"

typedef void (*AnalysisDone)();  // told once an analysis has finished: on the worker that ran it, or
                                 // on the main thread when analysisWait joins the analysis

// Forgets every analysis (the values read 0 until a new one finishes).
void analysisReset();
// Returns 1 when path (resolved) is analysed or being analysed as it is now on disk.
int analysisIsCurrent(const char *path);
// Analyses the music file at path (resolved) unless it is current; done runs when it has finished.
// Returns 1 when done will be told: an analysis was started, or one started with no done still
// runs on its own thread and tells this done when analysisWait joins it.
int analysisStart(const char *path, AnalysisDone done);
// Analyses path again when it is the file analysed (its song was reloaded in tool mode): the values
// stay those of the last analysis until the new one has finished; 1 when one was started.
int analysisFollow(const char *path);
// Waits for an analysis running on a thread of its own, drawing the loading bar meanwhile, and tells
// its caller (main thread); analyses on workers finish with the workers' queues.
void analysisWait();
// Returns the finished analysis (main thread), or null before one has finished.
const MusicAnalysis *analysisGet();
// Returns the loudness (RMS, 0..1) at a music time.
float analysisGetLoudness(float seconds);
// Writes the spectrum's ANALYSIS_BAND_COUNT bands (0..1, lowest first) at a music time.
void analysisGetSpectrum(float seconds, float bands[ANALYSIS_BAND_COUNT]);
// Returns the seconds since the last onset at or before a music time, or -1 when there was none.
float analysisGetTimeSinceOnset(float seconds);
// Returns the seconds since the last beat at or before a music time, or -1 when there was none.
float analysisGetTimeSinceBeat(float seconds);
// Returns the music's tempo in beats per minute (the median over the music), or 0 when none was found.
float analysisGetTempo();
// Returns the tempo at a music time in beats per minute, or 0 where there is none (silence, no rhythm).
float analysisGetTempoAt(float seconds);
