#pragma once

#include <string>

// Blanks and control characters (codes 0 to 32) off both ends, as the settings and reply
// texts are trimmed.
inline std::string TrimControls(const std::string& s)
{
    std::size_t b = 0;
    std::size_t e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= 32)
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32)
        --e;
    return s.substr(b, e - b);
}
