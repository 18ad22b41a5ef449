// Captures what the engine writes to standard output during a test.
#pragma once

#include <string>

// Starts capturing standard output.
void logCaptureStart();
// Stops capturing and returns everything written since the start.
std::string logCaptureStop();
// Counts the occurrences of needle in text.
int countOccurrences(const std::string &text, const std::string &needle);
