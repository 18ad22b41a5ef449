// Every demo of the author's guide runs to its end without an error with --data on its folder as it
// is (its script library a link to the bundled one), and the guide shows each example file as it is.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "demoRun.h"
#include "logCapture.h"

namespace fs = std::filesystem;

namespace {

const fs::path EXAMPLES = fs::path(SOURCE_DIR) / "docs/examples";
const fs::path GUIDE = fs::path(SOURCE_DIR) / "docs/authoring.md";

struct ExampleRun {
    const char *name;
    std::vector<std::string> extraArguments;
};

// Every example once, and the image and music examples again with two loader threads.
const ExampleRun EXAMPLE_RUNS[] = {
    {"first", {}},     {"scenes", {}},  {"images", {}},    {"images", {"--threadCount", "2"}},
    {"shaders", {}},   {"objects", {}}, {"particles", {}}, {"sync", {}},
    {"music", {}},     {"music", {"--threadCount", "2"}}, {"camera", {}},
};

std::string readText(const fs::path &path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(DocsExamples, EveryExampleRunsToItsEndWithoutAnError)
{
    for (const ExampleRun &example : EXAMPLE_RUNS) {
        SCOPED_TRACE(example.name);
        DemoTree tree;
        tree.addDocsExample(example.name);
        std::vector<std::string> arguments = {"--data", tree.path("data"), "--noMenu", "--muteSound", "--resolution",
                                              "320x180"};
        arguments.insert(arguments.end(), example.extraArguments.begin(), example.extraArguments.end());
        DemoResult result = tree.run(arguments, 60);
        EXPECT_EQ(result.status, 0) << result.output;
        EXPECT_EQ(countOccurrences(result.output, "ERROR"), 0) << result.output;
    }
}

TEST(DocsExamples, EveryExampleDirectoryIsRun)
{
    std::set<std::string> run;
    for (const ExampleRun &example : EXAMPLE_RUNS) {
        run.insert(example.name);
    }
    for (const fs::directory_entry &entry : fs::directory_iterator(EXAMPLES)) {
        EXPECT_TRUE(run.count(entry.path().filename().generic_string())) << entry.path() << " is not in EXAMPLE_RUNS";
        fs::path library = entry.path() / "data/js/engine.js";
        EXPECT_TRUE(fs::is_symlink(library) && fs::equivalent(library, fs::path(SOURCE_DIR) / "data/js/engine.js"))
            << library << " is not a link to the bundled script library";
    }
}

// The guide's code blocks that name an example file: "<!-- file: <example>/<path> -->" on the
// line before the opening fence.
std::vector<std::pair<std::string, std::string>> guideBlocks(const std::string &guide)
{
    std::vector<std::pair<std::string, std::string>> blocks;
    std::regex block(R"(<!-- file: (\S+) -->\n```[a-z]*\n([\s\S]*?)```\n)");
    for (std::sregex_iterator match(guide.begin(), guide.end(), block), end; match != end; ++match) {
        blocks.push_back({(*match)[1].str(), (*match)[2].str()});
    }
    return blocks;
}

TEST(DocsExamples, TheGuideShowsEveryExampleFileAsItIs)
{
    std::string guide = readText(GUIDE);
    ASSERT_FALSE(guide.empty()) << GUIDE;
    std::set<std::string> shown;
    for (const auto &[file, text] : guideBlocks(guide)) {
        SCOPED_TRACE(file);
        fs::path path = EXAMPLES / file;
        ASSERT_TRUE(fs::is_regular_file(path)) << "the guide names a file that is not there";
        EXPECT_TRUE(readText(path) == text) << "the guide's copy differs from " << path;
        shown.insert(file);
    }
    // Text files (scripts and shaders) must all be in the guide; images, models, music and
    // tracks are binary and are only named.
    for (const fs::directory_entry &entry : fs::recursive_directory_iterator(EXAMPLES)) {
        if (entry.is_symlink()) {
            continue;  // the bundled script library
        }
        std::string extension = entry.path().extension().generic_string();
        if (extension == ".js" || extension == ".vs" || extension == ".fs") {
            std::string file = fs::relative(entry.path(), EXAMPLES).generic_string();
            EXPECT_TRUE(shown.count(file)) << file << " is not shown in the guide";
        }
    }
}

}  // namespace
