#pragma once
// Searches, columns and appends on the shared dynamic arrays and string lists, and numbers
// joined into one field line. Indexes are 0-based; "not found" is -1.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/value_types.h"

oneArrayInt IntFloatIndexes(const TIntFloats& items);
// table[r][col] of every row; def for a row too short to have that column.
oneArrayInt ColumnOf(std::int32_t col, std::int32_t def, const twoarrayInt& table);

std::int32_t IndexOfInt(std::int32_t value, const oneArrayInt& arr);
std::int32_t IndexOfIntFrom(std::int32_t value, std::int32_t start, const oneArrayInt& arr);
// First row at or after startRow whose column col holds value.
std::int32_t IndexOfInColumn(std::int32_t value, std::int32_t col, std::int32_t startRow,
                             const twoarrayInt& table);
// Without caseSensitive, ASCII letters are folded.
std::int32_t IndexOfText(const std::vector<std::string>& list, std::string_view text,
                         bool caseSensitive);
std::int32_t IndexOfStr(std::string_view text, bool caseSensitive, const TarrString& arr);

// sorted: arr is kept ascending and the value goes after its equals.
// Both return the new length.
std::int32_t AppendFloat(onearray& arr, double value, bool sorted);
std::int32_t AppendInt(oneArrayInt& arr, std::int32_t value, bool sorted);
// Returns the index of the new element (the old length).
std::int32_t AppendString(TarrString& arr, const std::string& text);

// Every item read as a number (unreadable text gives 0).
onearray StringsToFloats(const std::vector<std::string>& list);
// The first count values in the shortest number form, joined by separator; a short
// series gets one more separator per missing value ("1.5,2," for three fields). The first
// value is written whenever there is one; no values at all give count separators.
std::string JoinFloats(char separator, std::int32_t count, const onearray& values);
