#include "system/audio/analysis.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "system/debug/debug.h"
#include "system/debug/hooks.h"
#include "system/io/io.h"
#include "system/thread/thread.h"
#include "system/thread/threadGl.h"

// One queued analysis: the file, whom to tell, and the request it answers.
struct AnalysisJob {
    MusicAnalysis *result;
    AnalysisDone done;
    unsigned generation;
};

typedef std::shared_ptr<std::atomic<int>> RunningFlag;  // set until a thread's analysis has handed over

static struct {
    MusicAnalysis *current = nullptr;                   // main thread: the analysis looked up
    std::atomic<MusicAnalysis *> finished{nullptr};     // handed over by the job, taken by the main thread
    std::string requestedPath;                          // main thread: the file last asked for
    int64_t requestedTime = 0;                          // its modification time then
    std::thread beside;                                 // main thread: the analysis run without workers
    RunningFlag besideRunning;                          // set until that analysis has handed over
    AnalysisDone besideDone = nullptr;                  // told on the main thread once it is joined
    std::vector<std::pair<std::thread, RunningFlag>> superseded;  // main thread: analyses of an older
                                                        // request, joined once they have finished
    std::mutex handover;                                // orders a hand-over with a new request
    unsigned generation = 0;                            // under handover: the latest request
} analysis;

constexpr std::chrono::milliseconds WAIT_POLL(1);       // the main thread's sleep while it waits

// Runs one analysis and hands the result over; logs one line about the file.
static void analyseJob(void *argument)
{
    AnalysisJob *job = (AnalysisJob *)argument;
    MusicAnalysis *result = job->result;
    auto started = std::chrono::steady_clock::now();
    const char *reason = nullptr;
    int read = analysisComputeFile(result->path.c_str(), result, &reason);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::unique_lock<std::mutex> lock(analysis.handover);
    if (job->generation != analysis.generation) {
        // NOTE: the file was asked for again meanwhile; only the latest request's analysis is kept.
        lock.unlock();
        delete result;
    } else if (!read) {
        debugLog(LOG_WARNING, "Music '%s' not analysed: %s; its analysis values stay 0", result->path.c_str(), reason);
    } else if (reason || result->truncated) {
        debugLog(LOG_WARNING, "Music '%s' analysed in part: %s", result->path.c_str(),
                 reason ? reason : "only its first 900 seconds are analysed");
    } else {
        debugLog(LOG_PLAIN, "Music '%s' analysed in %.3f seconds: %d frames, %d onsets, %d beats, %.1f beats a minute",
                 result->path.c_str(), seconds, result->frameCount, (int)result->onsets.size(),
                 (int)result->beats.size(), result->tempo);
    }
    if (lock.owns_lock()) {
        delete analysis.finished.exchange(result);
        lock.unlock();
    }
    if (job->done) {
        job->done();
    }
    delete job;
}

// Runs one analysis on the thread of its own and says when it has handed over.
static void analyseBeside(AnalysisJob *job, RunningFlag running)
{
    analyseJob(job);
    *running = 0;
}

// Returns 1 while the analysis on the thread of its own has not handed over.
static int besideRunning()
{
    return analysis.besideRunning && *analysis.besideRunning;
}

// Joins the superseded analyses that have finished, or all of them.
static void joinSuperseded(int all)
{
    auto &list = analysis.superseded;
    for (size_t i = list.size(); i-- > 0;) {
        if (all || !*list[i].second) {
            list[i].first.join();
            list.erase(list.begin() + (long)i);
        }
    }
}

// Ends the analysis beside the loading, if any, and tells its caller when asked to: joined when it has
// finished or when wait is set, else left to finish on its own (its result is dropped, a newer
// request is on its way).
static void joinBeside(int tell, int wait)
{
    joinSuperseded(wait);
    if (!analysis.beside.joinable()) {
        return;
    }
    if (wait || !besideRunning()) {
        analysis.beside.join();
    } else {
        analysis.superseded.emplace_back(std::move(analysis.beside), analysis.besideRunning);
    }
    analysis.besideRunning = nullptr;
    AnalysisDone done = analysis.besideDone;
    analysis.besideDone = nullptr;
    if (done && tell) {
        done();
    }
}

// Runs one analysis beside the loading: on a worker when there are workers, else on a thread of
// its own (the analysis uses no GL), or at once when no thread can be started.
static void startJob(MusicAnalysis *result, AnalysisDone done, unsigned generation)
{
    if (threadIsAsyncActive()) {
        threadAsyncCall(analyseJob, new AnalysisJob{result, done, generation});
        return;
    }
    joinBeside(1, 0);
    AnalysisJob *job = new AnalysisJob{result, nullptr, generation};
    if (!threadGlCanStartThreads()) {
        // NOTE: the browser's page starts no threads: the analysis runs before the loading goes on.
        job->done = done;
        analyseJob(job);
        return;
    }
    RunningFlag running = std::make_shared<std::atomic<int>>(1);
    analysis.besideDone = done;
    try {
        analysis.beside = std::thread(analyseBeside, job, running);
        analysis.besideRunning = running;
    } catch (const std::system_error &error) {
        debugLog(LOG_WARNING, "No thread for the music's analysis (%s): it runs before the loading goes on",
                 error.what());
        analysis.besideDone = nullptr;
        job->done = done;
        analyseJob(job);
    }
}

void analysisWait()
{
    while (besideRunning()) {
        hookLoadingWait();
        std::this_thread::sleep_for(WAIT_POLL);
    }
    joinBeside(1, 1);
}

// Takes over an analysis the job has finished (main thread).
static const MusicAnalysis *adoptFinished()
{
    MusicAnalysis *done = analysis.finished.exchange(nullptr);
    if (done) {
        delete analysis.current;
        analysis.current = done;
    }
    return analysis.current;
}

void analysisReset()
{
    joinBeside(0, 1);
    adoptFinished();
    delete analysis.current;
    analysis.current = nullptr;
    analysis.requestedPath.clear();
    analysis.requestedTime = 0;
}

int analysisIsCurrent(const char *path)
{
    int64_t time = 0;
    fileIsModified(path, &time);
    return path && analysis.requestedPath == path && analysis.requestedTime == time;
}

// Asks for an analysis of path as it is now on disk and starts it; 1 when done will be told.
static int requestAnalysis(const char *path, AnalysisDone done)
{
    int64_t time = 0;
    int exists = fileIsModified(path, &time) != -1;
    analysis.requestedPath = path;
    analysis.requestedTime = time;
    MusicAnalysis *result = new MusicAnalysis();
    result->path = path;
    result->modificationTime = time;
    unsigned generation;
    {
        std::lock_guard<std::mutex> lock(analysis.handover);
        generation = ++analysis.generation;
        if (!exists) {
            // NOTE: the path resolver has already logged the missing file; the values stay 0.
            delete analysis.finished.exchange(result);
            return 0;
        }
    }
    startJob(result, done, generation);
    return 1;
}

int analysisStart(const char *path, AnalysisDone done)
{
    if (!path) {
        return 0;
    }
    if (analysisIsCurrent(path)) {
        // NOTE: an analysis started early, with nobody to tell, tells this caller when it is joined.
        if (done && analysis.beside.joinable() && !analysis.besideDone) {
            analysis.besideDone = done;
            return 1;
        }
        return 0;
    }
    return requestAnalysis(path, done);
}

int analysisFollow(const char *path)
{
    if (!path || analysis.requestedPath != path) {
        return 0;
    }
    return requestAnalysis(path, nullptr);
}

const MusicAnalysis *analysisGet()
{
    return adoptFinished();
}

// Finds the frames around a music time: the first index and the weight of the next; 0 outside the music.
static int frameAt(const MusicAnalysis *music, float seconds, int *index, float *weight)
{
    if (!music || music->frameCount == 0 || !(seconds >= 0)) {
        return 0;
    }
    double position = seconds / music->hopSeconds;
    if (position > music->frameCount - 1) {
        return 0;
    }
    *index = (int)position;
    *weight = (float)(position - *index);
    return 1;
}

float analysisGetLoudness(float seconds)
{
    const MusicAnalysis *music = adoptFinished();
    int index = 0;
    float weight = 0;
    if (!frameAt(music, seconds, &index, &weight)) {
        return 0;
    }
    int next = std::min(index + 1, music->frameCount - 1);
    return music->loudness[(size_t)index] * (1 - weight) + music->loudness[(size_t)next] * weight;
}

void analysisGetSpectrum(float seconds, float bands[ANALYSIS_BAND_COUNT])
{
    const MusicAnalysis *music = adoptFinished();
    int index = 0;
    float weight = 0;
    std::fill(bands, bands + ANALYSIS_BAND_COUNT, 0.0f);
    if (!frameAt(music, seconds, &index, &weight)) {
        return;
    }
    int next = std::min(index + 1, music->frameCount - 1);
    const float *from = &music->bands[(size_t)index * ANALYSIS_BAND_COUNT];
    const float *to = &music->bands[(size_t)next * ANALYSIS_BAND_COUNT];
    for (int band = 0; band < ANALYSIS_BAND_COUNT; band++) {
        bands[band] = from[band] * (1 - weight) + to[band] * weight;
    }
}

// Returns the seconds since the last of times at or before a music time, or -1.
static float timeSinceLast(const std::vector<float> &times, float seconds)
{
    auto after = std::upper_bound(times.begin(), times.end(), seconds);
    if (!(seconds >= 0) || after == times.begin()) {
        return -1;
    }
    return seconds - *(after - 1);
}

float analysisGetTimeSinceOnset(float seconds)
{
    const MusicAnalysis *music = adoptFinished();
    return music ? timeSinceLast(music->onsets, seconds) : -1;
}

float analysisGetTimeSinceBeat(float seconds)
{
    const MusicAnalysis *music = adoptFinished();
    return music ? timeSinceLast(music->beats, seconds) : -1;
}

float analysisGetTempo()
{
    const MusicAnalysis *music = adoptFinished();
    return music ? music->tempo : 0;
}

float analysisGetTempoAt(float seconds)
{
    const MusicAnalysis *music = adoptFinished();
    int index = 0;
    float weight = 0;
    if (!frameAt(music, seconds, &index, &weight)) {
        return 0;
    }
    return music->tempos[(size_t)(weight < 0.5f ? index : std::min(index + 1, music->frameCount - 1))];
}
