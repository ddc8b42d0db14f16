/*
 * Checks a date-time text in one forward pass with a cursor that advances only on a match. The
 * pass reads the fixed-width date, a T separator, the time, an optional fraction, then Z or a
 * signed hh:mm offset, and range-checks each group once it is read. Any text left after the offset
 * makes the check fail.
 */
#include "notifications/date_time_text.h"

#include <cstddef>

namespace zentario::notifications {
namespace {

// Reads left to right over a borrowed view, so the text must outlive the cursor; a reader that
// fails leaves the position where it was.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}

  // Reads exactly `count` decimal digits.
  bool digits(std::size_t count, int& value) {
    // position_ never passes the size, so the subtraction cannot wrap; a non-digit midway returns
    // false without moving position_, though value may hold a partial number.
    if (text_.size() - position_ < count) return false;
    value = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const char c = text_[position_ + i];
      if (c < '0' || c > '9') return false;
      value = value * 10 + (c - '0');
    }
    position_ += count;
    return true;
  }

  bool take(char expected) {
    if (position_ < text_.size() && text_[position_] == expected) {
      ++position_;
      return true;
    }
    return false;
  }

  bool take_any_of(std::string_view choices) {
    if (position_ < text_.size() && choices.find(text_[position_]) != std::string_view::npos) {
      ++position_;
      return true;
    }
    return false;
  }

  bool at_end() const { return position_ == text_.size(); }

 private:
  std::string_view text_;
  std::size_t position_ = 0;
};

// Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
bool is_leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// month must be 1 to 12, which the caller checks before calling.
int days_in_month(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && is_leap_year(year)) return 29;
  return kDays[month - 1];
}

}  // namespace

bool is_date_time_with_offset(std::string_view text) {
  Cursor cursor(text);
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!cursor.digits(4, year) || !cursor.take('-') || !cursor.digits(2, month) ||
      !cursor.take('-') || !cursor.digits(2, day)) {
    return false;
  }
  // The month is checked before days_in_month runs, so the table is never indexed out of range;
  // 2023-02-29 fails here and 2024-02-29 passes.
  if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month)) return false;
  if (!cursor.take_any_of("Tt")) return false;
  if (!cursor.digits(2, hour) || !cursor.take(':') || !cursor.digits(2, minute) ||
      !cursor.take(':') || !cursor.digits(2, second)) {
    return false;
  }
  // 60 admits a leap second.
  if (hour > 23 || minute > 59 || second > 60) return false;
  // A fraction needs at least one digit and may have any number after it; its value is not kept.
  if (cursor.take('.')) {
    int digit = 0;
    if (!cursor.digits(1, digit)) return false;
    while (cursor.digits(1, digit)) {
    }
  }
  // Z must be the last character; anything after it fails.
  if (cursor.take_any_of("Zz")) return cursor.at_end();
  if (!cursor.take_any_of("+-")) return false;
  int offset_hour = 0, offset_minute = 0;
  if (!cursor.digits(2, offset_hour) || !cursor.take(':') || !cursor.digits(2, offset_minute)) {
    return false;
  }
  // The sign was read apart from the digits, so the offset parts are never negative and run up to
  // 23:59.
  return offset_hour <= 23 && offset_minute <= 59 && cursor.at_end();
}

}  // namespace zentario::notifications
