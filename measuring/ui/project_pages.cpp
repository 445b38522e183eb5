/*
 * Builds the project folder's page handlers and frees them in a fixed order. The path, data and
 * check pages share the context, the station page and the folder callback. The commands are built
 * last, from the data page and the limit page.
 */
#include "measuring/ui/project_pages.h"

#include "measuring/ui/check_page.h"
#include "measuring/ui/data_page.h"
#include "measuring/ui/main_commands.h"
#include "measuring/ui/path_page.h"

namespace rondavo {

TProjectPages::TProjectPages(const TMainContext& context, TMeasRun& run, TLimitPage& limitPage,
                             TStationPage& stationPage, std::function<void(const std::string&)> showProjectDir)
    : path_(std::make_unique<TPathPage>(context, stationPage, showProjectDir)),
      data_(std::make_unique<TDataPage>(context, stationPage, showProjectDir)),
      check_(std::make_unique<TCheckPage>(context, stationPage, showProjectDir)),
      commands_(std::make_unique<TMainCommands>(context, run, *data_, limitPage))
{
}

TProjectPages::~TProjectPages()
{
    // The commands hold a reference to the data page, so they are released before it.
    commands_.reset();
    check_.reset();
    data_.reset();
    path_.reset();
}

}  // namespace rondavo
