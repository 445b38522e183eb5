#pragma once

#include "instrument/theodolite_server.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Leica TPS1000 total stations (TCA2003, TCRA1102) in GeoCOM ASCII: a request is
// LF "%R1Q,<rpc>:<params>" CR LF, a reply "%R1P,<comm>,<tr>:<code>,<values>" CR LF.
// Angles are radians, distances metres.
//
// Every reader uses reply values only when its own request got a complete reply
// carrying the values it reads; otherwise its outputs stay as they were, and a
// request built from them is not sent.
class TLeicaTPS1000 : public TTheodoliteServer {
public:
    TLeicaTPS1000(const std::string& name, bool motorised, int replyTimeoutS, const TDriverServices& services);

    void ParseReply() override;
    bool MeasureAngles() override;
    bool MeasureDistance(std::uint8_t program) override;
    bool MeasureDistanceAndAngles(bool angles, bool distance, const std::string& program) override;
    bool MeasureCoordinates() override;
    double QuickSlopeDistance() override;
    bool IsFaceLeft() override;
    void SetFace(bool faceLeft) override;
    bool GetAtrEnabled() override;
    bool SetAtrEnabled(bool on) override;
    bool SwitchPower(bool on) override;
    bool TurnTo(double hz, double v, std::int8_t sense) override;
    bool FineAim(double hzWindow, double vWindow) override;
    bool SearchTarget() override;
    bool ChangeFace() override;
    std::string ResultText(int code) override;
    bool SetOrientation(double hz) override;
    coor_3 GetStation() override;
    bool SetStation(const coor_3& station, double instrumentHeight) override;
    double GetReflectorHeight() override;
    bool SetReflectorHeight(double height) override;
    bool SetInstrumentHeight(double height) override;
    double GetInstrumentHeight() override;
    void SetStakeoutPoint(const std::string& name, const coor_3& point) override;
    bool GetAtmosphere(coor_2& tp) override;
    bool SetAtmosphere(double temperature, double pressure) override;
    bool ReadIdentity(bool flag) override;

protected:
    // Command := text, then Transact.
    int Request(const std::string& text, int waitMs = 500, std::uint8_t readMode = 0,
                const std::string& caption = CaptionReceive);
    // The request that gave rc was answered completely and left at least n values.
    bool Usable(int rc, std::size_t n) const;
    // Fine aiming with the family's EDM mode value and caption.
    bool FineAimWith(const std::string& edmMode, const std::string& caption, double hzWindow, double vWindow);
    bool ReadFace(bool& faceLeft);
    bool ReadStation(coor_3& station);
    // One distance poll: the raw slope distance of a usable reply, else 0.
    double PollSlopeDistance();
    int Positioning(double hz, double v, int waitMs);

    // What the last Request's Transact returned.
    int LastTransact = -1;
    // The EDM mode a broken-off fine aim left to put back; empty when none.
    std::string PendingEdmRestore;
};

// TPS1200 series (TCA1201, TS15, TS30, TS50): angles in one request, its own ATR
// procedures and EDM mode 2 for fine aiming.
class TLeicaTPS1200 : public TLeicaTPS1000 {
public:
    using TLeicaTPS1000::TLeicaTPS1000;

    bool MeasureAngles() override;
    bool GetAtrEnabled() override;
    bool SetAtrEnabled(bool on) override;
    bool FineAim(double hzWindow, double vWindow) override;
};
