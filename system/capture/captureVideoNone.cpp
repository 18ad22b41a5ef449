// The MP4 writer of builds without FFmpeg's libraries: it writes nothing, and the capture refuses
// an .mp4 target before the demo starts.
#include "system/capture/captureVideo.h"

#include "system/debug/debug.h"

int captureVideoAvailable()
{
    return 0;
}

int captureVideoStart(const char *path, int, int, int, int, const char *)
{
    debugLog(LOG_ERROR, "Capture to '%s' refused: this build has no MP4 writer (FFmpeg is not built in)", path);
    return 0;
}

CaptureFrame *captureVideoTakeFrame()
{
    return nullptr;
}

void captureVideoSubmit(CaptureFrame *) {}

int captureVideoFinish()
{
    return 0;
}

double captureVideoEncodeSeconds()
{
    return 0;
}

double captureVideoWaitSeconds()
{
    return 0;
}

const char *captureVideoEncoderName()
{
    return "";
}
