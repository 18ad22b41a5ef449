// Time strings: any text reads as a time, none (-1) or malformed (-2), and a
// time written back as text reads as about the same time.
#include <cmath>
#include <cstring>
#include <string>

#include "fuzzScratch.h"
#include "system/timer/timer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text((const char *)data, size);
    float seconds = convertTimeToSeconds(text.c_str());
    fuzzCheck(!std::isnan(seconds), "a time is a number");
    if (seconds >= 0.0f && seconds < 1e6f) {
        char written[TIME_STRING_SIZE];
        convertSecondsToTime(written, seconds);
        float again = convertTimeToSeconds(written);
        fuzzCheck(std::fabs(again - seconds) <= 0.002f + seconds * 1e-6f, "a written time reads back");
        convertSecondsToAbsoluteTime(written, seconds);
        fuzzCheck(std::fabs(convertTimeToSeconds(written) - again) < 1e-6f, "an absolute time reads the same");
    }
    return 0;
}
