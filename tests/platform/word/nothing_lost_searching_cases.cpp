// Rows of the nothing-lost table: searching.

#include "nothing_lost_cases.h"

namespace scribane::word::test {

std::vector<NothingLostCase> searchingCases()
{
    std::vector<NothingLostCase> rows;
    return rows;
}

} // namespace scribane::word::test
