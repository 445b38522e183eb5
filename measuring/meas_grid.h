#pragma once
// The measuring grid sgrd_crntSet: nine columns and one title row; target i of the current
// set has row 2i-1 in face left and 2i in face right. Columns 5 to 8 (wanted direction,
// zenith and distance readings, prism number) are hidden and always read from the
// face-left row.

namespace rondavo {

inline constexpr int MeasColName = 0;
inline constexpr int MeasColFace = 1;
inline constexpr int MeasColDirection = 2;
inline constexpr int MeasColZenith = 3;
inline constexpr int MeasColDistance = 4;
inline constexpr int MeasColDirCount = 5;
inline constexpr int MeasColZenCount = 6;
inline constexpr int MeasColDistCount = 7;
inline constexpr int MeasColPrism = 8;

// Grid rows of target i (1-based).
constexpr int FaceLeftRow(int target) { return 2 * target - 1; }
constexpr int FaceRightRow(int target) { return 2 * target; }

// The learning grid SGRD_learnpnt: name, learned direction and zenith (d.mmss), source,
// horizontal distance and height difference (m), target height, prism number.
inline constexpr int LearnColName = 0;
inline constexpr int LearnColDirection = 1;
inline constexpr int LearnColZenith = 2;
inline constexpr int LearnColHorizDistance = 4;
inline constexpr int LearnColHeightDiff = 5;

}  // namespace rondavo
