#pragma once
// Which station names the files of a run can carry. The name becomes the station file and
// its numbered copies in SURVEY, the run folder, the set backups and the task files, and
// the save temporary of each of them. A name one of these cannot be is otherwise found out
// only by a save that fails in the middle of the run, when the readings are in memory
// alone; and a name of the temporaries' own form, or one that "备/用" turns into it, is
// taken for a leftover and deleted by a later save.

#include <cstddef>
#include <string>
#include <vector>

namespace rondavo {

// The longest file or folder name, in bytes, on the file systems a project lives on.
inline constexpr std::size_t FileNameMaxBytes = 255;

// The number the longest names are built with: set backups count every set attempt of a
// run (re-measure sets and sets measured again included), run folders every run of a day,
// numbered station files every save of the station over the whole project. Six digits are
// far beyond what a project comes near, and still leave a station name 246 bytes (82
// Chinese characters).
inline constexpr long long LargestNameNumber = 999999;

inline constexpr char StationNameNoFileName[] = "测站名不能作为文件名，请换一个测站名!";
inline constexpr char StationNameLikeSaveTemp[] = "测站名与保存文件时用的临时文件同形，请换一个测站名!";

// "测站名太长，...最多N字节..." with the longest name the files can carry.
std::string StationNameTooLongNotice(std::size_t maxBytes);

// The names of the files and folders a run makes of the station name, each number at
// LargestNameNumber, without their save temporaries; empty when the name cannot be a file
// name at all.
std::vector<std::string> RunFileNames(const std::string& stationName);

// The notice for a station name that cannot become every file and folder of a run, or
// empty when it can.
std::string StationNameFileRefusal(const std::string& stationName);

}  // namespace rondavo
