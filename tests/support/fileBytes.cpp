#include "fileBytes.h"

#include <cstring>
#include <fstream>
#include <sstream>

std::string readFileBytes(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

void putWord(std::string *bytes, uint32_t word)
{
    for (int shift = 0; shift < 32; shift += 8) {
        bytes->push_back((char)(word >> shift));
    }
}

void putFloat(std::string *bytes, float value)
{
    uint32_t word;
    memcpy(&word, &value, sizeof(word));
    putWord(bytes, word);
}
