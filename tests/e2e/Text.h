#pragma once

#include <sstream>
#include <string>

namespace vellmark::e2e
{

// A number with a fixed count of decimals, for the test's reports.
inline std::string decimals (double value, int places)
{
    std::ostringstream s;
    s.setf (std::ios::fixed);
    s.precision (places);
    s << value;
    return s.str();
}

} // namespace vellmark::e2e
