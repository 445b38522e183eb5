#pragma once

#include "instrument/theodolite_server.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Sokkia SET total stations (SET2C, SET1X) in the SET command set: queries ("Ee",
// "Ea", "Ed", "Da", "De", "A", DC1) answered by one line "<header> <fields>", and
// setters ("/Da ", "/Dc ", "/De ", "/Df ", "/Dg ") that get no reply. Angles on
// the line are packed d.mmss; ParseReply turns them into radians so that
// ReplyValues holds Hz, V and the slope distance at 0, 1 and 2 as for every driver.
// The instrument has no motor: turning, aiming, searching and face changes do nothing.
//
// Readers use reply values only when their own query got a complete reply with the
// fields they read; otherwise their outputs stay as they were and a setter built
// from them is not sent.
class TsokkiaSet : public TTheodoliteServer {
public:
    TsokkiaSet(const std::string& name, bool motorised, int replyTimeoutS, const TDriverServices& services);

    // The kind of the last query (set before it is sent) and, after parsing, the
    // header of the last reply.
    std::string LastKind;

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
    // A query: ExpectReply on, LastKind := kind, then Transact.
    int Query(const std::string& kind, int waitMs = 500);
    // A setter: ExpectReply off (it stays off until the next query), then Transact. True
    // when it was written to the line: no reply ever says more.
    bool Setter(const std::string& text);
    // The query that gave rc got a complete reply with at least n fields.
    bool Usable(int rc, std::size_t n) const;
    // A measurement reply of the kind asked for, rearranged, with code 0.
    bool Measured(int rc, const std::string& kind) const;
    // The "De" record (instrument height, reflector height, temperature, pressure)
    // with at least n fields; a reply of another kind is none.
    bool ReadDe(std::size_t n);
};
