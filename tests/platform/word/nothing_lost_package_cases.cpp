// Rows of the nothing-lost table: package.

#include "nothing_lost_cases.h"

namespace scribane::word::test {

std::vector<NothingLostCase> packageCases()
{
    std::vector<NothingLostCase> rows;
    return rows;
}

} // namespace scribane::word::test
