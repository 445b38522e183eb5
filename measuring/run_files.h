#pragma once
// The files of a measuring run: the run's backup folder SVYBAK/<YYYYMMDD>/<n>_<station>
// with the day's history BAKHIST.TXT, the instrument information BAKINST.TXT and one backup
// per set, the automatic station name, the end-of-run reset of the measuring page, and the
// data page's manual copy ".M". The station name enters every path only as one file-name
// component (run_paths.h).

#include <string>
#include <vector>

#include "measuring/main_state.h"
#include "records/observation_records.h"

namespace rondavo {

class TMeasRun;

// ---- names and contents

// The station name as a file-name component; the date (YYYYMMDD) when it cannot be one.
std::string StationComponent(const std::string& stationName, double now);

// The run folder's name: RunFolderName for the first n from historyLines + 1 on whose
// entry does not exist in dayFolder.
std::string FreeRunFolderName(const std::string& dayFolder, std::size_t historyLines,
                              const std::string& component);

// "<run folder>,<hh:mm:ss>"
std::string BackupHistoryLine(const std::string& runFolderName, double now);

// The first free SetBackupFileName in the run folder, n from 1; empty without a folder.
std::string FreeSetBackupPath(const std::string& taskDir, const std::string& component);

// A set backup: the station name, the point-list lines exactly as the station data file
// writes them, and the set's block numbered setIndex + 1.
std::vector<std::string> SetBackupLines(const std::vector<std::string>& stationPoints, const Tgeneral1Set& set,
                                        int setIndex);

// The backup's lines with the statuses of its set block made those of the set's record: the
// set line's, and each target's direction, zenith and distance status where the line holds
// the record's readings. False when they hold no set line.
bool TakeRecordStatuses(std::vector<std::string>& lines, const Tgeneral1Set& set);

// ---- steps of the run (UI thread)

// The project folder the run writes into: with none chosen yet the program's folder
// becomes the project folder (and is shown). Empty when that is unknown too.
std::string RunProjectDir(TMeasRun& run);

// The day's history that is there but cannot be read is kept as it is (told with
// HistoryUnreadableNotice and its path): the run's folder is made all the same.
void CreateBackup(TMeasRun& run);
void BackupInstrumentInfo(TMeasRun& run);
void BackupSet(TMeasRun& run);
// A set is backed up before the wait and the checks after it, which may still discard it or
// flag its readings, and the check window's edits may change it later: the statuses in each
// backup of the run are brought to its record's, so that a restore never counts a set or a
// reading the station file does not count. Nothing else of a backup changes. For use while
// the run goes on.
void UpdateSetBackupStatuses(TRondavoState& state);
// Marks the current set discarded, in its backup too.
void DiscardCurrentSet(TMeasRun& run);
void AutoStationName(TMeasRun& run);
// Resets the measuring page and reports the end. DataSaved stays as the last write of the
// station file left it, so a failed write is tried again when the window closes.
void FinishRun(TMeasRun& run);

inline constexpr char BackupFailedNotice[] = "创建备份文件失败！";
inline constexpr char HistoryUnreadableNotice[] = "读取备份记录失败！\r";
inline constexpr char RunFinishedNotice[] = "完成任务!";

// ---- the data page's manual copy

// Writes the station text to <base>.M, where base is the station file last checked when
// it exists, else SURVEY/<station> (an extension holding "M" is cut first); an older .M
// is moved to .M1, .M2, ... (keeping its time). CurrentStationFile names the copy. With no
// project folder the program's folder becomes it (changedProject then set). False when
// the copy could not be written.
bool SaveManualCopy(TRondavoState& state, const TstnHeader& header, bool* changedProject = nullptr);

}  // namespace rondavo
