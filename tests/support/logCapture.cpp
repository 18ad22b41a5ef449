/*
 * Captures standard output through GoogleTest and counts matches in the captured text.
 */
#include "logCapture.h"

#include <cstdio>

#include <gtest/gtest.h>

void logCaptureStart()
{
    // Text still buffered from before would otherwise land in the capture.
    fflush(stdout);
    testing::internal::CaptureStdout();
}

std::string logCaptureStop()
{
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

int countOccurrences(const std::string &text, const std::string &needle)
{
    int count = 0;
    // Continues after the whole match, so overlaps do not count: "aa" occurs once in "aaa".
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size())) {
        count++;
    }
    return count;
}
