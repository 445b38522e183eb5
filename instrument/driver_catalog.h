#pragma once

#include "instrument/driver_factory.h"

// The program's drivers for the factory: TLeicaTPS1000, TLeicaTPS1200 and TsokkiaSet.
TDriverCatalog InstrumentDriverCatalog();
