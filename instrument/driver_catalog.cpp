/*
 * Supplies the driver factory with one maker per instrument family. Each maker builds its driver
 * type from the factory's arguments.
 */
#include "instrument/driver_catalog.h"

#include "instrument/leica_geocom.h"
#include "instrument/sokkia_set.h"

namespace {

template <class Driver>
TDriverMaker MakerOf()
{
    // The driver is returned through its TTheodoliteServer base, so the factory sees only the base
    // interface.
    return [](const std::string& model, bool motorised, int replyTimeoutS, const TDriverServices& services) {
        return std::unique_ptr<TTheodoliteServer>(new Driver(model, motorised, replyTimeoutS, services));
    };
}

}  // namespace

TDriverCatalog InstrumentDriverCatalog()
{
    return TDriverCatalog{MakerOf<TLeicaTPS1000>(), MakerOf<TLeicaTPS1200>(), MakerOf<TsokkiaSet>()};
}
