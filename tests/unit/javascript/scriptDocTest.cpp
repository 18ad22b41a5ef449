// The script reference in docs/ against the functions the engine registers.
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "scriptDoc.h"
#include "system/javascript/bindings/bindings.h"
#include "system/javascript/javascript.h"

namespace {

// SOURCE_DIR has to be a string literal, since it is joined to the path at compile time.
constexpr const char *REFERENCE = SOURCE_DIR "/docs/script-api.md";
constexpr const char *REGENERATE = "regenerate it: build/<dir>/tools/scriptdoc/scriptdoc > docs/script-api.md";

// A file that cannot be opened gives an empty string. Binary mode keeps line ends as stored, which
// the exact comparison with the generated text relies on.
std::string readText(const char *path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The function names the reference documents: "### name" headings and "| `name` |" table rows.
std::set<std::string> documentedFunctions(const std::string &text)
{
    std::set<std::string> names;
    // A heading fills the first group and a table row the second, so exactly one of them is
    // matched. The multiline flag lets the anchors work at each line.
    std::regex heading(R"(^### (\w+)$|^\| `(\w+)` \|)", std::regex::multiline);
    for (std::sregex_iterator match(text.begin(), text.end(), heading), end; match != end; ++match) {
        names.insert((*match)[1].matched ? (*match)[1].str() : (*match)[2].str());
    }
    return names;
}

std::set<std::string> registeredFunctions()
{
    std::set<std::string> names;
    for (const ScriptDocName &name : scriptDocRegisteredNames()) {
        // Names that are not functions are left out, as the reference is searched for functions
        // only.
        if (name.isFunction) {
            names.insert(name.name);
        }
    }
    return names;
}

TEST(ScriptDocTest, EveryRegisteredFunctionIsInTheReferenceAndNoOther)
{
    std::string text = readText(REFERENCE);
    ASSERT_FALSE(text.empty()) << REFERENCE << " is missing; " << REGENERATE;
    std::set<std::string> documented = documentedFunctions(text), registered = registeredFunctions();
    // Comparing in both directions names each function that is missing or left over.
    for (const std::string &name : registered) {
        EXPECT_TRUE(documented.count(name)) << name << " is registered but not in the reference; " << REGENERATE;
    }
    for (const std::string &name : documented) {
        EXPECT_TRUE(registered.count(name)) << name << " is in the reference but not registered; " << REGENERATE;
    }
}

TEST(ScriptDocTest, TheReferenceIsWhatTheBindingTablesSay)
{
    // Comparing inside EXPECT_TRUE keeps a failure to one short message instead of printing both
    // whole texts.
    EXPECT_TRUE(readText(REFERENCE) == scriptDocMarkdown()) << REFERENCE << " is out of date; " << REGENERATE;
}

TEST(ScriptDocTest, EveryBindingCarriesItsDocumentation)
{
    for (const std::string &name : scriptDocUndocumented()) {
        ADD_FAILURE() << name << " lacks arguments, result, summary or wrong-argument text in its table entry";
    }
}

TEST(ScriptDocTest, GroupsFollowTheHostsRegistrationOrder)
{
    size_t count = 0;
    const JsFunctionGroup *groups = bindingsFunctionGroups(&count);
    std::string text = readText(REFERENCE);
    size_t previous = 0;
    for (size_t i = 0; i < count; i++) {
        // The line breaks around the title make it match a whole heading line, not a longer title
        // or a mention in the text. Each search starts at the top, so a heading before the
        // previous one is found and fails the order check.
        size_t at = text.find("\n## " + std::string(groups[i].title) + "\n");
        ASSERT_NE(at, std::string::npos) << groups[i].title;
        EXPECT_GT(at, previous) << groups[i].title << " is out of the registration order";
        previous = at;
    }
}

}  // namespace
