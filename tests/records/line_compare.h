/*
 * A gtest assertion that compares two line lists and, on any difference, reports every differing
 * line by its 1-based number with both texts.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Compares two texts line by line; the failure lists every differing line.
inline ::testing::AssertionResult SameLines(const std::vector<std::string>& expected,
                                            const std::vector<std::string>& actual) {
    std::string diff;
    const std::size_t n = std::max(expected.size(), actual.size());
    for (std::size_t i = 0; i < n; ++i) {
        const std::string* e = i < expected.size() ? &expected[i] : nullptr;
        const std::string* a = i < actual.size() ? &actual[i] : nullptr;
        if (e && a && *e == *a) continue;
        diff += "line " + std::to_string(i + 1) + ":\n  expected: " + (e ? *e : "<none>") +
                "\n  actual:   " + (a ? *a : "<none>") + "\n";
    }
    if (diff.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "texts differ\n" << diff;
}
