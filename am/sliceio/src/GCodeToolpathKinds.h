#pragma once

// What each toolpath kind of the G-code writer looks up: its comment and its positions in the feed-rate,
// extrusion-factor and Z-offset records.
struct GCodeToolpathKindRow
{
    char const* comment;     // text of the comment line that opens a block
    unsigned speedIndex;     // feed rate, mm/min
    unsigned extrusionIndex; // extrusion factor, percent
    unsigned zOffsetIndex;   // Z offset, mm
};

inline constexpr GCodeToolpathKindRow kGCodeToolpathKinds[13] = {
    {"CONTOUR", 1, 1, 0},           // Contour
    {"INFILL", 2, 2, 1},            // Infill
    {"SUPPORT INFILL", 4, 4, 3},    // SupportInfill
    {"RAFT", 14, 13, 11},           // Raft
    {"DOWN", 6, 6, 5},              // DownSkinInfill
    {"UP", 7, 7, 6},                // UpSkinInfill
    {"FOLLOWING RAFT", 15, 14, 12}, // FollowingRaft
    {"BRIM", 12, 11, 9},            // Brim
    {"SKIRT", 13, 12, 10},          // Skirt
    {"DOWN", 8, 8, 7},              // DownSkinContour
    {"UP", 9, 9, 8},                // UpSkinContour
    {"SUPPORT PERIMETER", 3, 3, 2}, // SupportPerimeter
    {"SUPPORT ROOF", 5, 5, 4},      // SupportRoof
};

// Feed rate of travels (default record) and of the first layers; extrusion percentage of the first layers.
inline constexpr unsigned kTravelSpeedIndex = 0;
inline constexpr unsigned kFirstLayerSpeedIndex = 16;
inline constexpr unsigned kFirstLayerExtrusionIndex = 0;
// Feed rates of the auxiliary structures in the default record.
inline constexpr unsigned kBrimSpeedIndex = 12;
inline constexpr unsigned kSkirtSpeedIndex = 13;
inline constexpr unsigned kRaftSpeedIndex = 14;
inline constexpr unsigned kFollowingRaftSpeedIndex = 15;
// Feed rate of the Z moves of layers, skirt, brim, raft and Z offsets.
inline constexpr float kZFeedRate = 800.0f;
