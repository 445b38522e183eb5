#pragma once
// The project folder's pages of the main window: the path page, the data page, the check
// page and the data page's single-station commands, made together because they share the
// station page, the task and limit pages and the window's way to show a project folder.

#include <functional>
#include <memory>
#include <string>

#include "measuring/ui/main_context.h"

namespace rondavo {

class TCheckPage;
class TDataPage;
class TLimitPage;
class TMainCommands;
class TMeasRun;
class TPathPage;
class TStationPage;

class TProjectPages {
public:
    // run: the run whose limit check the station check of the current station uses.
    TProjectPages(const TMainContext& context, TMeasRun& run, TLimitPage& limitPage, TStationPage& stationPage,
                  std::function<void(const std::string&)> showProjectDir);
    ~TProjectPages();

    TPathPage& PathPage() { return *path_; }
    TDataPage& DataPage() { return *data_; }
    TCheckPage& CheckPage() { return *check_; }
    TMainCommands& Commands() { return *commands_; }

private:
    std::unique_ptr<TPathPage> path_;
    std::unique_ptr<TDataPage> data_;
    std::unique_ptr<TCheckPage> check_;
    std::unique_ptr<TMainCommands> commands_;  // last: it uses the data page
};

}  // namespace rondavo
