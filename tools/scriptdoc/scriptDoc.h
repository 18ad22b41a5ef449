// The script reference: every function and constant the engine registers for scripts, by group,
// written as Markdown from the binding tables' own documentation fields.
#pragma once

#include <string>
#include <vector>

// One registered script name and the group it belongs to.
struct ScriptDocName {
    std::string group;
    std::string name;
    bool isFunction;
};

// Registers every group into a scratch interpreter and lists the names each one adds, in order.
std::vector<ScriptDocName> scriptDocRegisteredNames();
// Returns the whole reference as Markdown (the text of docs/script-api.md).
std::string scriptDocMarkdown();
// Returns the names of registered functions whose table entry lacks a documentation field.
std::vector<std::string> scriptDocUndocumented();
