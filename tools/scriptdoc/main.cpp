// Prints the script reference: scriptdoc > docs/script-api.md
#include <cstdio>

#include "scriptDoc.h"

// Sends the Markdown to stdout and complaints to stderr, so redirected output stays clean;
// undocumented names still give exit code 1.
int main()
{
    for (const std::string &name : scriptDocUndocumented()) {
        fprintf(stderr, "scriptdoc: '%s' has no documentation in its binding table\n", name.c_str());
    }
    std::string markdown = scriptDocMarkdown();
    fwrite(markdown.data(), 1, markdown.size(), stdout);
    return scriptDocUndocumented().empty() ? 0 : 1;
}
