/*
 * Linear searches, column extraction and appends over the shared int, float and string vectors,
 * plus a numeric join for one field line. Each search walks from its start to the end and returns
 * the first hit as a 32-bit index; a negative start is clamped to 0. AppendFloat and AppendInt
 * share one template that either pushes at the end or inserts in ascending order.
 */
#include "foundation/array_helpers.h"

#include <cstddef>

#include "foundation/number_text.h"

namespace {

bool TextEquals(std::string_view a, std::string_view b, bool caseSensitive)
{
    // Case-insensitive comparison is handed to SameTextAscii.
    return caseSensitive ? a == b : SameTextAscii(a, b);
}

template <typename T>
std::int32_t AppendValue(std::vector<T>& arr, T value, bool sorted)
{
    if (!sorted) {
        arr.push_back(value);
    } else {
        // Precondition for sorted: arr is already ascending. The scan walks back past every
        // element greater than value, so equals stay before it: 3 into [1,3,3,5] stops at pos 3,
        // giving [1,3,3,3,5].
        std::size_t pos = arr.size();
        while (pos > 0 && arr[pos - 1] > value)
            --pos;
        arr.insert(arr.begin() + static_cast<std::ptrdiff_t>(pos), value);
    }
    // The length is returned, not the position the value landed at.
    return static_cast<std::int32_t>(arr.size());
}

}  // namespace

oneArrayInt IntFloatIndexes(const TIntFloats& items)
{
    oneArrayInt out;
    out.reserve(items.size());
    for (const TIntFloat& it : items)
        out.push_back(it.index);
    return out;
}

oneArrayInt ColumnOf(std::int32_t col, std::int32_t def, const twoarrayInt& table)
{
    oneArrayInt out;
    out.reserve(table.size());
    for (const oneArrayInt& row : table)
        out.push_back(col >= 0 && static_cast<std::size_t>(col) < row.size()
                          ? row[static_cast<std::size_t>(col)]
                          : def);
    return out;
}

std::int32_t IndexOfInt(std::int32_t value, const oneArrayInt& arr)
{
    return IndexOfIntFrom(value, 0, arr);
}

std::int32_t IndexOfIntFrom(std::int32_t value, std::int32_t start, const oneArrayInt& arr)
{
    // A start at or past the end skips the loop and gives -1.
    for (std::size_t i = start < 0 ? 0 : static_cast<std::size_t>(start); i < arr.size(); ++i)
        if (arr[i] == value)
            return static_cast<std::int32_t>(i);
    return -1;
}

std::int32_t IndexOfInColumn(std::int32_t value, std::int32_t col, std::int32_t startRow,
                             const twoarrayInt& table)
{
    // A negative column can never match, so it is rejected before the cast to size_t.
    if (col < 0)
        return -1;
    const std::size_t c = static_cast<std::size_t>(col);
    for (std::size_t r = startRow < 0 ? 0 : static_cast<std::size_t>(startRow); r < table.size();
         ++r)
        if (c < table[r].size() && table[r][c] == value)
            return static_cast<std::int32_t>(r);
    return -1;
}

std::int32_t IndexOfText(const std::vector<std::string>& list, std::string_view text,
                         bool caseSensitive)
{
    for (std::size_t i = 0; i < list.size(); ++i)
        if (TextEquals(list[i], text, caseSensitive))
            return static_cast<std::int32_t>(i);
    return -1;
}

std::int32_t IndexOfStr(std::string_view text, bool caseSensitive, const TarrString& arr)
{
    return IndexOfText(arr, text, caseSensitive);
}

std::int32_t AppendFloat(onearray& arr, double value, bool sorted)
{
    return AppendValue(arr, value, sorted);
}

std::int32_t AppendInt(oneArrayInt& arr, std::int32_t value, bool sorted)
{
    return AppendValue(arr, value, sorted);
}

std::int32_t AppendString(TarrString& arr, const std::string& text)
{
    arr.push_back(text);
    // The old length, which is the index of the pushed element.
    return static_cast<std::int32_t>(arr.size() - 1);
}

onearray StringsToFloats(const std::vector<std::string>& list)
{
    onearray out;
    out.reserve(list.size());
    for (const std::string& s : list)
        out.push_back(StrToFloatSafe(s, false));
    return out;
}

std::string JoinFloats(char separator, std::int32_t count, const onearray& values)
{
    const std::size_t n = values.size();
    std::string text;
    if (n > 0) {
        // values[0] is written even when count is 0 or less; only the later values are limited by
        // count.
        text = FloatToStrFmt(values[0], 0, 0);
        for (std::size_t i = 1; i < n && static_cast<std::int64_t>(i) < count; ++i) {
            text += separator;
            text += FloatToStrFmt(values[i], 0, 0);
        }
    }
    // Padding starts at the number of values, so n=2, count=3 gives "1.5,2" plus one separator,
    // "1.5,2,"; count at or below n adds none.
    for (std::int64_t k = static_cast<std::int64_t>(n); k < count; ++k)
        text += separator;
    return text;
}
