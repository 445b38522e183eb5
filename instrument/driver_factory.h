#pragma once

#include "instrument/theodolite_server.h"

#include <functional>
#include <memory>
#include <string>

// Shown when the port opened but the identity request got no usable reply.
inline constexpr char ConnectNoAnswerText[] = "端口已打开, 但仪器没有应答!";
inline constexpr char LabelNoAnswer[] = "仪器未应答";

// Makes a driver of one family: (trimmed model, motorised, reply time-out in s, services).
using TDriverMaker = std::function<std::unique_ptr<TTheodoliteServer>(
    const std::string& model, bool motorised, int replyTimeoutS, const TDriverServices& services)>;

// The concrete drivers the factory can make, one maker per model table. The program hands
// in the GeoCOM and SET drivers; tests hand in their own.
struct TDriverCatalog {
    TDriverMaker tps1000;
    TDriverMaker tps1200;
    TDriverMaker set;
};

// Replaces driver by a new one for the configured model and opens its port.
//  - The old driver is disconnected when connected and freed, always.
//  - The model is trimmed and looked up without letter case in the TPS1000, TPS1200 and
//    SET tables in that order. A GeoCOM driver takes the configured measuring mode; a SET
//    driver is always in mode 1.
//  - A model in no table (or one whose family has no maker): the notice
//    "不支持该仪器类型！" + CR + model, errorText "连接仪器失败!", driver left empty.
//  - Otherwise brand, model, serial number and corrections come from the settings, the port
//    is opened (errorText is the port's error, empty when connected), and a connected
//    driver reads the instrument's identity; Answered tells whether it replied.
void CreateInstrumentDriver(std::string& errorText, std::unique_ptr<TTheodoliteServer>& driver,
                            const TInstrumentSettings& settings, const TPortSettings& port,
                            const TDriverServices& services, const TDriverCatalog& catalog);
