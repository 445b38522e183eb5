#pragma once
// The one field splitter of every file line and instrument reply, the text-line
// parser on top of it, and reading and writing line files.

#include <string>
#include <string_view>
#include <vector>

// The first of the candidates (in their own order, not their position in the
// text) that occurs in text; the space when none does. Empty candidates mean
// LF, space, comma, TAB, semicolon.
char DetectSeparator(std::string_view text, std::string_view candidates = {});

// Splits at every occurrence of separator. The tail after the last separator is
// always an item (also when empty); items are not trimmed. A single-space
// separator first collapses blank runs (CollapseSpaces). An empty separator
// gives the whole text as one item. minCount != 0 pads with empty items.
std::vector<std::string> SplitToList(std::string_view text, std::string_view separator, int minCount = 0);
std::vector<std::string> SplitToList(std::string_view text, char separator, int minCount = 0);

// The same split as SplitToList, as views into text (which must outlive them),
// into out (cleared first, so one vector serves every line of a file). With the
// single-space separator the items are those of the collapsed text.
void SplitToViews(std::string_view text, std::string_view separator, int minCount,
                  std::vector<std::string_view>& out);

// Trims bytes 0..32 at both ends and turns runs of spaces inside into one space.
std::string CollapseSpaces(std::string_view text);

// SplitToList(text, DetectSeparator(text), minCount).
std::vector<std::string> SplitAuto(std::string_view text, int minCount = 0);

// A comma line whose fields may hold names with blanks (a model "TS 30", a target "P 1"),
// which SplitAuto would split at the blank: split at the comma whenever the line holds
// one, else SplitAuto.
std::vector<std::string> SplitCommaLine(std::string_view text, int minCount = 0);

// One line split into its fields (at separator, or at the detected one when the
// separator is empty). Fields past the end read as "" and 0.
class TtxtElmor {
public:
    explicit TtxtElmor(std::string_view text, std::string_view separator = {});
    TtxtElmor(std::string_view text, char separator);

    int Count() const noexcept { return static_cast<int>(items_.size()); }
    std::string Item(int i) const;
    double ItemFloat(int i) const;
    const std::vector<std::string>& Items() const noexcept { return items_; }

private:
    std::vector<std::string> items_;
};

// Text to lines: CR LF, LF and CR each end a line; bytes are kept as they are
// (a BOM too); a final line end makes no empty last line; "" gives no lines.
std::vector<std::string> SplitLines(std::string_view text);

// What reading a whole file found.
enum class TFileRead {
    Missing,     // no such file (a link to a missing file too)
    Read,        // every byte read
    Unreadable,  // there, but not read whole: no permission, a folder, a read error, no
                 // regular file (a pipe, a device, a socket), a read that would wait
};

struct TFileLines {
    TFileRead state = TFileRead::Missing;
    std::vector<std::string> lines;  // empty unless state is Read
};

// The file's lines as SplitLines gives them, a leading UTF-8 byte-order mark taken as
// nothing. A file that is there but cannot be read whole is told apart from a missing
// one, so that what is written back never replaces text that was not read. Never waits:
// only a regular file is opened, and a pseudo file with nothing to give yet (/proc/kmsg)
// is passed over as unreadable.
TFileLines ReadLinesFile(const std::string& fileName);

// The file's lines, or an empty list when the file is missing or cannot be read (for
// readers that only show or use a file; a file written back is read by ReadLinesFile).
std::vector<std::string> LoadListIfExists(const std::string& fileName);

// Line i (0-based) of the file; "" when there is no such file or line.
std::string ReadFileLine(const std::string& fileName, int i);

// Writes the lines to the file, each ended by CR LF, replacing what it held (no lines
// give an empty file), through ReplaceFileBytes: the file holds either its old text or
// the new one, never a part, but for the files that it writes in place. False when the new
// text could not be made to stick.
bool WriteLinesFile(const std::string& fileName, const std::vector<std::string>& lines);
