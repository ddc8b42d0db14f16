// Checks date-time texts of notification schedules.
#pragma once

#include <string_view>

namespace zentario::notifications {

// True for an ISO 8601 calendar date-time with a time zone offset, in the
// profile that JSON records use (RFC 3339): "2026-12-16T09:30:00Z",
// "2026-12-16T09:30:00.250+01:00". The date must exist in the calendar.
bool is_date_time_with_offset(std::string_view text);

}  // namespace zentario::notifications
