#include "foundation/field_split.h"

#include <cerrno>
#include <exception>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/file_replace.h"
#include "foundation/number_text.h"

namespace {
constexpr std::string_view kDefaultCandidates = "\n ,\t;";
// Windows editors put it in front of UTF-8 text; it is no part of the first line.
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
}

char DetectSeparator(std::string_view text, std::string_view candidates) {
    if (candidates.empty()) candidates = kDefaultCandidates;
    for (char c : candidates) {
        if (text.find(c) != std::string_view::npos) return c;
    }
    return ' ';
}

std::string CollapseSpaces(std::string_view text) {
    text = TrimBlanks(text);
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == ' ' && !out.empty() && out.back() == ' ') continue;
        out.push_back(c);
    }
    return out;
}

void SplitToViews(std::string_view text, std::string_view separator, int minCount,
                  std::vector<std::string_view>& out) {
    out.clear();
    if (separator.empty()) {
        out.push_back(text);
        return;
    }
    // Collapsed blanks: the items of the trimmed text between runs of spaces,
    // the same items as splitting the collapsed copy at single spaces.
    const bool blanks = separator == " ";
    if (blanks) text = TrimBlanks(text);
    for (;;) {
        const std::size_t p = text.find(separator);
        if (p == std::string_view::npos) {
            out.push_back(text);
            break;
        }
        out.push_back(text.substr(0, p));
        std::size_t next = p + separator.size();
        if (blanks) {
            while (next < text.size() && text[next] == ' ') ++next;
        }
        text.remove_prefix(next);
    }
    if (minCount > 0 && out.size() < static_cast<std::size_t>(minCount)) out.resize(static_cast<std::size_t>(minCount));
}

std::vector<std::string> SplitToList(std::string_view text, std::string_view separator, int minCount) {
    std::vector<std::string_view> views;
    SplitToViews(text, separator, minCount, views);
    return std::vector<std::string>(views.begin(), views.end());
}

std::vector<std::string> SplitToList(std::string_view text, char separator, int minCount) {
    return SplitToList(text, std::string_view(&separator, 1), minCount);
}

std::vector<std::string> SplitAuto(std::string_view text, int minCount) {
    return SplitToList(text, DetectSeparator(text), minCount);
}

std::vector<std::string> SplitCommaLine(std::string_view text, int minCount) {
    if (text.find(',') != std::string_view::npos) return SplitToList(text, ',', minCount);
    return SplitAuto(text, minCount);
}

TtxtElmor::TtxtElmor(std::string_view text, std::string_view separator)
    : items_(separator.empty() ? SplitAuto(text, 0) : SplitToList(text, separator, 0)) {}

TtxtElmor::TtxtElmor(std::string_view text, char separator) : TtxtElmor(text, std::string_view(&separator, 1)) {}

std::string TtxtElmor::Item(int i) const {
    if (i < 0 || i >= Count()) return {};
    return items_[static_cast<std::size_t>(i)];
}

double TtxtElmor::ItemFloat(int i) const {
    if (i < 0 || i >= Count()) return 0.0;
    return StrToFloatSafe(items_[static_cast<std::size_t>(i)]);
}

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.emplace_back(text.substr(start, i - start));
            i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

namespace {

// The whole content of the open file; false when any read failed or would have to wait.
bool ReadAllOf(int fd, std::string& content) {
    struct stat st {};
    // The file opened, not only the name looked at: it may have been swapped in between.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (st.st_size > 0) content.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        // A failing card gives EIO at any point: what came before it is not the file. A
        // pseudo file that has nothing yet (/proc/kmsg) gives EAGAIN: it is never waited for.
        if (n < 0) return false;
        if (n == 0) return true;
        content.append(buf, static_cast<std::size_t>(n));
    }
}

}  // namespace

TFileLines ReadLinesFile(const std::string& fileName) {
    TFileLines out;
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0) {
        out.state = errno == ENOENT || errno == ENOTDIR ? TFileRead::Missing : TFileRead::Unreadable;
        return out;
    }
    out.state = TFileRead::Unreadable;
    // Only a regular file is opened: a pipe with no writer waits in the open, a device may
    // act on being opened (a watchdog starts, a tape rewinds), and /dev/zero never ends.
    if (!S_ISREG(st.st_mode)) return out;
    // Non-blocking, so that a pseudo file that looks regular fails its read instead of
    // holding the caller (the window, a run) for ever; a file on a disk reads as always.
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) out.state = TFileRead::Missing;
        return out;
    }
    // Only allocation throws: a file too large to hold is not read either.
    std::string content;
    bool whole = false;
    try {
        whole = ReadAllOf(fd, content);
    } catch (const std::exception&) {
    }
    ::close(fd);
    if (!whole) return out;
    try {
        std::string_view text = content;
        if (text.substr(0, kUtf8Bom.size()) == kUtf8Bom) text.remove_prefix(kUtf8Bom.size());
        out.lines = SplitLines(text);
        out.state = TFileRead::Read;
    } catch (const std::exception&) {
        out.lines.clear();
    }
    return out;
}

std::vector<std::string> LoadListIfExists(const std::string& fileName) {
    return ReadLinesFile(fileName).lines;
}

std::string ReadFileLine(const std::string& fileName, int i) {
    const std::vector<std::string> lines = LoadListIfExists(fileName);
    if (i < 0 || static_cast<std::size_t>(i) >= lines.size()) return {};
    return lines[static_cast<std::size_t>(i)];
}

bool WriteLinesFile(const std::string& fileName, const std::vector<std::string>& lines) {
    std::string text;
    std::size_t size = 0;
    for (const std::string& l : lines) size += l.size() + 2;
    text.reserve(size);
    for (const std::string& l : lines) {
        text += l;
        text += "\r\n";
    }
    return ReplaceFileBytes(fileName, text);
}
