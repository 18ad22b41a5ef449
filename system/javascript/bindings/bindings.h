// The groups of script functions, in the order the script host registers them.
#pragma once

#include <cstddef>

struct JsFunctionGroup;

// Returns the groups of script functions in their registration order; *count receives their number.
const JsFunctionGroup *bindingsFunctionGroups(size_t *count);
