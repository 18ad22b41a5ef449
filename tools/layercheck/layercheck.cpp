// Reads the module table of docs/engine.md (layer, module path) and every #include "..." line of the
// engine's sources, and fails on an include that goes to a higher layer or a module the table lacks,
// and on a cycle of includes through more than CYCLE_MODULES_MAX modules.
// Usage: layercheck SOURCE_DIR   (exit 0: every include goes downward or stays in its layer)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

constexpr const char *TABLE_FILE = "docs/engine.md";
constexpr const char *TABLE_START = "<!-- layer table -->";  // the rows follow this line
constexpr const char *TABLE_END = "<!-- end of layer table -->";
constexpr size_t CYCLE_MODULES_MAX = 2;  // modules that may include each other in a ring

struct Module {
    int layer;
    std::string layerName;
};

struct Check {
    std::map<std::string, Module> modules;  // module path (no ending) -> its layer
    std::map<std::string, std::set<std::string>> includes;  // module -> the other modules it includes
    int upward = 0;
    int unknown = 0;
    int cycles = 0;
};

// Returns the text between the first pair of backticks of a cell, or "".
static std::string backticked(const std::string &cell)
{
    size_t open = cell.find('`');
    size_t close = open == std::string::npos ? open : cell.find('`', open + 1);
    return close == std::string::npos ? "" : cell.substr(open + 1, close - open - 1);
}

// Splits a table row "| a | b | c |" into its trimmed cells.
static std::vector<std::string> cells(const std::string &row)
{
    std::vector<std::string> out;
    size_t start = row.find('|');
    while (start != std::string::npos) {
        size_t end = row.find('|', start + 1);
        if (end == std::string::npos) {
            break;
        }
        std::string cell = row.substr(start + 1, end - start - 1);
        size_t first = cell.find_first_not_of(' '), last = cell.find_last_not_of(' ');
        out.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
        start = end;
    }
    return out;
}

// Reads the rows "| N name | `path` | what it is |" of the layer table; 0 when the table is missing.
static int readTable(const fs::path &root, Check *check)
{
    std::ifstream in(root / TABLE_FILE);
    std::string line;
    int inTable = 0, lineNumber = 0;
    while (std::getline(in, line)) {
        lineNumber++;
        if (line.find(TABLE_START) != std::string::npos) {
            inTable = 1;
            continue;
        }
        if (line.find(TABLE_END) != std::string::npos) {
            return inTable;
        }
        std::vector<std::string> row = inTable ? cells(line) : std::vector<std::string>();
        if (row.size() < 2 || row[0].empty() || row[0][0] < '0' || row[0][0] > '9') {
            continue;
        }
        std::string path = backticked(row[1]);
        if (path.empty()) {
            fprintf(stderr, "%s:%d: a module row names no `path`\n", TABLE_FILE, lineNumber);
            return 0;
        }
        check->modules[path] = Module{atoi(row[0].c_str()), row[0]};
    }
    return 0;
}

// Returns a source file's module: its path from the source root without the ending.
static std::string moduleOf(const std::string &file)
{
    size_t dot = file.rfind('.');
    return dot == std::string::npos ? file : file.substr(0, dot);
}

// Checks the includes of one file against the table.
static void checkFile(const fs::path &root, const std::string &file, Check *check)
{
    auto self = check->modules.find(moduleOf(file));
    if (self == check->modules.end()) {
        printf("%s: module %s is not in the layer table of %s\n", file.c_str(), moduleOf(file).c_str(), TABLE_FILE);
        check->unknown++;
        return;
    }
    std::ifstream in(root / file);
    std::string line;
    for (int lineNumber = 1; std::getline(in, line); lineNumber++) {
        size_t hash = line.find_first_not_of(" \t");
        if (hash == std::string::npos || line.compare(hash, 8, "#include") != 0) {
            continue;
        }
        size_t open = line.find('"');
        size_t close = open == std::string::npos ? open : line.find('"', open + 1);
        if (close == std::string::npos) {
            continue;  // a system header <...>
        }
        std::string included = line.substr(open + 1, close - open - 1);
        auto target = check->modules.find(moduleOf(included));
        if (target != check->modules.end() && target->first != self->first) {
            check->includes[self->first].insert(target->first);
        }
        if (target == check->modules.end()) {
            printf("%s:%d: includes \"%s\", a module the layer table lacks\n", file.c_str(), lineNumber,
                   included.c_str());
            check->unknown++;
        } else if (target->second.layer > self->second.layer) {
            printf("%s:%d: includes \"%s\" upward: layer \"%s\" may not call layer \"%s\"\n", file.c_str(),
                   lineNumber, included.c_str(), self->second.layerName.c_str(), target->second.layerName.c_str());
            check->upward++;
        }
    }
}

// Reports every set of modules that reach each other through includes (a strongly connected
// component of the include graph) larger than CYCLE_MODULES_MAX.
static void checkCycles(Check *check)
{
    std::map<std::string, int> index, low;
    std::vector<std::string> stack;
    std::set<std::string> onStack;
    int next = 0;
    std::function<void(const std::string &)> visit = [&](const std::string &module) {
        index[module] = low[module] = next++;
        stack.push_back(module);
        onStack.insert(module);
        for (const std::string &to : check->includes[module]) {
            if (!index.count(to)) {
                visit(to);
                low[module] = std::min(low[module], low[to]);
            } else if (onStack.count(to)) {
                low[module] = std::min(low[module], index[to]);
            }
        }
        if (low[module] != index[module]) {
            return;
        }
        std::vector<std::string> ring;
        std::string member;
        do {
            member = stack.back();
            stack.pop_back();
            onStack.erase(member);
            ring.push_back(member);
        } while (member != module);
        if (ring.size() > CYCLE_MODULES_MAX) {
            std::sort(ring.begin(), ring.end());
            printf("include cycle of %zu modules (at most %zu may include each other):", ring.size(),
                   CYCLE_MODULES_MAX);
            for (const std::string &name : ring) {
                printf(" %s", name.c_str());
            }
            printf("\n");
            check->cycles++;
        }
    };
    for (const auto &entry : check->modules) {
        if (!index.count(entry.first)) {
            visit(entry.first);
        }
    }
}

// Lists the engine's sources: everything under system/ and the files at the top of the tree.
static std::vector<std::string> sources(const fs::path &root)
{
    std::vector<std::string> files;
    for (const fs::directory_entry &entry : fs::recursive_directory_iterator(root / "system")) {
        std::string ending = entry.path().extension().string();
        if (entry.is_regular_file() && (ending == ".cpp" || ending == ".h")) {
            files.push_back(fs::relative(entry.path(), root).generic_string());
        }
    }
    for (const char *top : {"scene_globals.cpp", "scene_globals.h"}) {
        if (fs::exists(root / top)) {
            files.push_back(top);
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: layercheck SOURCE_DIR\n");
        return 2;
    }
    fs::path root = argv[1];
    Check check;
    if (!readTable(root, &check) || check.modules.empty()) {
        fprintf(stderr, "%s: no layer table between \"%s\" and \"%s\"\n", TABLE_FILE, TABLE_START, TABLE_END);
        return 2;
    }
    std::vector<std::string> files = sources(root);
    for (const std::string &file : files) {
        checkFile(root, file, &check);
    }
    checkCycles(&check);
    printf("%zu files, %zu modules: %d upward includes, %d outside the table, %d include cycles\n", files.size(),
           check.modules.size(), check.upward, check.unknown, check.cycles);
    return check.upward || check.unknown || check.cycles ? 1 : 0;
}
