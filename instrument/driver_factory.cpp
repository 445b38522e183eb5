/*
 * Builds the instrument driver for the configured model. The old driver is torn down first, then
 * the model picks a maker from the catalog. The new driver gets its settings, opens its port and
 * checks the identity. Only then is it moved into the caller's pointer.
 */
#include "instrument/driver_factory.h"

#include "foundation/array_helpers.h"
#include "foundation/number_text.h"

void CreateInstrumentDriver(std::string& errorText, std::unique_ptr<TTheodoliteServer>& driver,
                            const TInstrumentSettings& settings, const TPortSettings& port,
                            const TDriverServices& services, const TDriverCatalog& catalog)
{
    errorText.clear();
    // The old driver is disconnected and freed before a new one is made, so two drivers never
    // exist at once.
    if (driver) {
        if (driver->Connected)
            driver->Disconnect();
        driver.reset();
    }

    const std::string model = Trim(settings.model);
    const int timeout = port.replyTimeoutS;
    std::unique_ptr<TTheodoliteServer> made;
    // The tables are tried in order and the first match decides; a model listed in both GeoCOM
    // tables gets the TPS1000 maker.
    if (IndexOfStr(model, false, Tps1000Models) >= 0) {
        if (catalog.tps1000)
            made = catalog.tps1000(model, true, timeout, services);
        if (made) {
            made->MeasureMode = settings.measureMode;
            made->SendGeoComDefaults();
        }
    } else if (IndexOfStr(model, false, Tps1200Models) >= 0) {
        if (catalog.tps1200)
            made = catalog.tps1200(model, true, timeout, services);
        if (made) {
            made->MeasureMode = settings.measureMode;
            made->SendGeoComDefaults();
        }
    } else if (IndexOfStr(model, false, SetModels) >= 0) {
        if (catalog.set)
            made = catalog.set(model, false, timeout, services);
        if (made)
            made->MeasureMode = 1;  // the SET instruments cannot turn themselves
    }

    // An unknown model and a family with no maker both end here. When services.dialogs is null,
    // only errorText reports the failure.
    if (!made) {
        if (services.dialogs)
            services.dialogs->notice("", "不支持该仪器类型！\r" + model);
        errorText = "连接仪器失败!";
        return;
    }

    made->Brand = settings.brand;
    made->Model = settings.model;
    made->SerialNumber = settings.serialNumber;
    made->SetDistanceCorrections(settings.prismConstantMm, settings.ppm);
    made->OpenPort(errorText, port.portName, port.baud, port.byteSize, port.parity, port.stopBits);
    // Connected follows the port's error text alone: empty text means the port opened.
    made->Connected = errorText.empty();
    // A port that opens with nothing behind it stays connected (an instrument switched on
    // later works), but is not reported as a connection.
    made->Answered = made->Connected && made->ReadIdentity(false);
    made->SetTimeouts(65535, 0, 0, 10, 1000);
    // Assigned only on success, so after the unsupported-model return the caller's pointer stays
    // empty, as it was reset above.
    driver = std::move(made);
}
