// The local time zone named once at start: TZ set to the file the C library
// reads when TZ is unset, so every conversion gives the same local time; a
// TZ the user set, even an empty one, stands.

#include "platform/system/local_time_zone.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <random>
#include <string>
#include <vector>

using namespace scribane::platform;

namespace {

// TZ as it is, restored when the test ends.
class SavedTimeZone {
public:
    SavedTimeZone()
    {
        if (const char* value = std::getenv("TZ"))
            FValue = value;
    }
    ~SavedTimeZone() { set(FValue); }

    static void set(const std::optional<std::string>& value)
    {
        if (value)
            ::setenv("TZ", value->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    static std::optional<std::string> current()
    {
        const char* value = std::getenv("TZ");
        return value ? std::optional<std::string>(value) : std::nullopt;
    }

private:
    std::optional<std::string> FValue;
};

// The local times of instants spread over some years (either side of any
// daylight saving change), as seconds east of UTC and the zone's name.
std::vector<std::pair<long, std::string>> localTimes()
{
    std::mt19937 random(73);
    std::vector<std::pair<long, std::string>> times;
    for (int k = 0; k < 400; ++k) {
        const std::time_t at = 946684800 + static_cast<std::time_t>(random() % (30u * 365 * 86400));
        std::tm local{};
        ::localtime_r(&at, &local);
        times.emplace_back(local.tm_gmtoff, local.tm_zone ? local.tm_zone : "");
    }
    return times;
}

} // namespace

TEST(LocalTimeZone, AnUnsetZoneIsNamedAsTheFileItIsReadFromAndASetOneStands)
{
    const SavedTimeZone saved;
    const std::optional<std::string> cases[][2] = {
        {std::nullopt, std::string(":/etc/localtime")},
        {std::string(), std::string()},
        {std::string("UTC"), std::string("UTC")},
        {std::string("Europe/Paris"), std::string("Europe/Paris")},
        {std::string(":/usr/share/zoneinfo/Asia/Tokyo"), std::string(":/usr/share/zoneinfo/Asia/Tokyo")},
    };
    for (const auto& [before, after] : cases) {
        SCOPED_TRACE(before.value_or("(unset)"));
        SavedTimeZone::set(before);
        readLocalTimeZoneOnce();
        EXPECT_EQ(SavedTimeZone::current(), after);
    }
}

TEST(LocalTimeZone, LocalTimesStayAsTheyWereWithTheZoneUnset)
{
    const SavedTimeZone saved;
    SavedTimeZone::set(std::nullopt);
    const auto unset = localTimes();
    readLocalTimeZoneOnce();
    ::tzset();
    EXPECT_EQ(localTimes(), unset);
}
