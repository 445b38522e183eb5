/*
 * Builds sort permutations by exchange sort. Each function pairs every value with its input index
 * and swaps pairs whenever a later element outranks an earlier one. It returns only the indexes in
 * their final order, so the caller's values are never reordered.
 */
#include "foundation/sorting.h"

#include <cstddef>
#include <utility>

#include "foundation/array_helpers.h"

oneArrayInt SortIndex(bool ascending, const onearray& values)
{
    // A copy is sorted in step with idx, so idx[k] always names the input position of the value
    // now at k. Example ascending {3, 1, 2}: the swaps give v {1, 3, 2} then {1, 2, 3}, and idx
    // {1, 0, 2} then {1, 2, 0}.
    onearray v = values;
    const std::size_t n = v.size();
    oneArrayInt idx(n);
    for (std::size_t i = 0; i < n; ++i)
        idx[i] = static_cast<std::int32_t>(i);
    // Written as i + 1 < n rather than i < n - 1, so an empty input, where n - 1 would wrap
    // around, skips the loop.
    for (std::size_t i = 0; i + 1 < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            if (ascending ? v[i] > v[j] : v[i] < v[j]) {
                std::swap(v[i], v[j]);
                std::swap(idx[i], idx[j]);
            }
    return idx;
}

oneArrayInt SortIntDescIndex(const oneArrayInt& values)
{
    twoarrayInt rows;
    rows.reserve(values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        rows.push_back(oneArrayInt{values[i], static_cast<std::int32_t>(i)});
    for (std::size_t i = 0; i + 1 < rows.size(); ++i)
        for (std::size_t j = i + 1; j < rows.size(); ++j)
            if (rows[i][0] < rows[j][0])
                std::swap(rows[i], rows[j]);
    // Each row is {value, original index}, so once the rows are sorted the second column is the
    // descending permutation.
    return ColumnOf(1, 0, rows);
}

// Descending, largest value first, like SortIntDescIndex.
oneArrayInt SortFloatIndex(const onearray& values)
{
    TIntFloats items;
    items.reserve(values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        items.push_back(TIntFloat{static_cast<std::int32_t>(i), values[i]});
    for (std::size_t i = 0; i + 1 < items.size(); ++i)
        for (std::size_t j = i + 1; j < items.size(); ++j)
            if (items[i].value < items[j].value)
                std::swap(items[i], items[j]);
    return IntFloatIndexes(items);
}
