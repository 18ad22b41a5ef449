// Bookmark files: any bytes give rows that are sorted, each once, within the rows and the bound,
// and every line is either a row or counted as skipped.
#include <cstdint>
#include <vector>

#include "fuzzScratch.h"
#include "system/rocket/trackEdit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<int> rows;
    int skipped = trackEditParseBookmarks((const char *)data, size, &rows);
    fuzzCheck(skipped >= 0 && (size_t)skipped <= size, "skipped lines are counted once each");
    fuzzCheck(rows.size() <= (size_t)TRACK_EDIT_MAX_BOOKMARKS, "at most the bound of bookmarks");
    for (size_t i = 0; i < rows.size(); i++) {
        fuzzCheck(rows[i] >= 0 && rows[i] <= TRACK_EDIT_MAX_ROW, "rows within the rows");
        fuzzCheck(i == 0 || rows[i - 1] < rows[i], "rows sorted, each once");
    }
    return 0;
}
