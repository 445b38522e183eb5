#pragma once
// Whether the project folder's file system can hold the files a run names after the
// station. A name the station name rule admits may still hold a character the card
// refuses (a FAT card: ? * " < > | :), and the run would be measured to its end before its
// first save fails. So at the start a file of the run's longest name is made and removed
// again where the run is going to write; no folder is made for it, and nothing is left.

#include <string>
#include <vector>

namespace rondavo {

inline constexpr char StationNameFolderRefuses[] =
    "项目文件夹所在的存储卡不能保存以这个测站名命名的文件（名字中有 ? * : \" < > | 等字符，或太长），请换一个测站名!";

// What making a file of one name in a folder found.
enum class TNameProbe {
    Held,           // made and removed again, or a file of that name is there already
    NameRefused,    // not made, while a plain name is: the name is at fault
    FolderRefused,  // the folder takes no new file at all (read-only, full, not there)
};

TNameProbe ProbeFileName(const std::string& folder, const std::string& name);

// The names probed: the longest file name of a run (RunFileNames) and its save temporary.
// Empty when the name cannot be a file name at all.
std::vector<std::string> ProbedFileNames(const std::string& stationName);

// The folder path itself when it exists, else the nearest folder above it that does:
// where the folders the run makes would be made.
std::string NearestExistingFolder(const std::string& path);

// The notice for a station name whose files the project folder cannot hold, or empty:
// probed in SURVEY and in the day's folder of SVYBAK (dated by now), or where they would
// be made. A folder that takes no file at all is no fault of the name: the run's own
// notices tell of it, as before.
std::string StationNameFolderRefusal(const std::string& projectDir, const std::string& stationName, double now);

}  // namespace rondavo
