/*
 * Rebuilds a station's text from a folder of per-set backup files and one station file, then
 * parses it and writes it back out as station lines. Backups are ordered by the number in their
 * extension. The first line and the leading header lines come from the last backup, the station
 * file's lines follow that first line, and each backup contributes its lines from its first round
 * mark on. Any unreadable file or parse error gives empty output, reported through readResult and
 * unreadable.
 */
#include "records/backup_restore.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "foundation/field_split.h"
#include "foundation/number_text.h"
#include "foundation/paths.h"
#include "records/observation_records.h"
#include "records/station_file_writer.h"

namespace {

struct SetBackup {
    std::string path;
    std::string name;
    int number = 0;
};

bool IsRegularFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// The extension of a file name after its last point; empty when there is none.
std::string Extension(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

bool StartsWithMark(const std::string& line, char mark) { return !line.empty() && line.front() == mark; }

}  // namespace

std::vector<std::string> RestoreStationFromBackup(const std::string& folder, TstationReadResult* readResult,
                                                  std::string* unreadable) {
    // Starts out as success, so an empty return with ok still set means there was nothing to
    // restore.
    if (readResult != nullptr) *readResult = TstationReadResult{true, {}, 0, {}};
    if (unreadable != nullptr) unreadable->clear();
    if (folder.empty()) return {};
    // A set missing from the rebuilt file would look like one never measured.
    bool whole = true;
    const auto load = [&](const std::string& path) {
        TFileLines read = ReadLinesFile(path);
        // Only the first unreadable file is recorded. Its lines, possibly none, are still
        // returned, so assembly carries on.
        if (whole && read.state != TFileRead::Read) {
            whole = false;
            if (readResult != nullptr) {
                *readResult = TstationReadResult{false, path + ": the file cannot be read", 0, "the file cannot be read"};
            }
            if (unreadable != nullptr) *unreadable = path;
        }
        return std::move(read.lines);
    };

    std::vector<SetBackup> backups;
    for (const std::string& name : ListFolderNew(folder, "*.*", false)) {
        const std::string ext = Extension(name);
        // Only extensions of 'B' plus at least one more character count; the set number comes from
        // the one or two characters after the B.
        if (ext.size() < 2 || ext[0] != 'B') continue;
        const std::string path = JoinPath(folder, name, "");
        if (!IsRegularFile(path)) continue;
        backups.push_back(SetBackup{path, name, LeadingInt(ext.substr(1, 2))});
    }
    const std::string instFile = JoinPath(folder, BackupStationFileName, "");
    // Without at least one backup and the station file there is nothing to rebuild, and the result
    // stays marked as ok.
    if (backups.empty() || !IsRegularFile(instFile)) return {};

    // Equal numbers keep a fixed order (by name), whatever the listing's order.
    std::sort(backups.begin(), backups.end(), [](const SetBackup& a, const SetBackup& b) {
        return a.number != b.number ? a.number < b.number : a.name < b.name;
    });

    // Each line of the assembled text remembers the file and line it came from, so that a
    // broken field is named where the user can find it.
    struct Origin {
        const std::string* path;
        std::size_t line;
    };
    std::vector<std::string> setBlocks;
    std::vector<Origin> setOrigins;
    std::vector<std::string> last;
    // Points into backups, which is not changed after sorting, so the stored origin pointers stay
    // valid.
    const std::string* lastPath = nullptr;
    for (const SetBackup& b : backups) {
        std::vector<std::string> lines = load(b.path);
        auto it = std::find_if(lines.begin(), lines.end(),
                               [](const std::string& l) { return StartsWithMark(l, RoundMark); });
        for (auto l = it; l != lines.end(); ++l)
            setOrigins.push_back(Origin{&b.path, static_cast<std::size_t>(l - lines.begin())});
        setBlocks.insert(setBlocks.end(), it, lines.end());
        last = std::move(lines);
        lastPath = &b.path;
    }

    std::vector<std::string> text;
    std::vector<Origin> origins;
    // The first line is the station mark plus the first line of the highest-numbered backup,
    // attributed to that file's first line.
    text.push_back(std::string(1, StationMark) + (last.empty() ? std::string() : last[0]));
    origins.push_back(Origin{lastPath, 0});
    std::size_t instLine = 0;
    for (std::string& l : load(instFile)) {
        text.push_back(std::move(l));
        origins.push_back(Origin{&instFile, instLine++});
    }
    // Checked only after the station file is loaded, so a failure reading that file is reported
    // too.
    if (!whole) return {};
    for (std::size_t i = 1; i < last.size() && !StartsWithMark(last[i], RoundMark); ++i) {
        text.push_back(last[i]);
        origins.push_back(Origin{lastPath, i});
    }
    text.insert(text.end(), setBlocks.begin(), setBlocks.end());
    origins.insert(origins.end(), setOrigins.begin(), setOrigins.end());

    std::vector<std::string> points;
    TstnSurveydata data;
    TstationReadResult read = LinesToStation(text, points, data, false, folder);
    if (!read.ok) {
        // read.line counts lines of the assembled text from 1, and origins runs parallel to text:
        // a read.line of 5 maps to origins[4] and is reported as that source line plus one.
        if (read.line > 0 && static_cast<std::size_t>(read.line) <= origins.size()) {
            const Origin& o = origins[static_cast<std::size_t>(read.line) - 1];
            read.line = static_cast<int>(o.line) + 1;
            read.message = *o.path + ", line " + IntText(read.line) + ": " + read.what;
        }
        if (readResult != nullptr) *readResult = read;
        return {};
    }
    TstnHeader header;
    // The header for the writer is read back from the assembled text, not from any single backup.
    ReadLeadingStationHeader(header, text);
    return StationToLines(points, header, data);
}
