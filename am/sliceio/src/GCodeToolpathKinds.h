#pragma once

// What each toolpath kind of the G-code writer looks up: its comment, its name in messages and its
// positions in the feed-rate, extrusion-factor and Z-offset records.
struct GCodeToolpathKindRow
{
    char const* comment;     // text of the comment line that opens a block
    char const* name;        // what a message to the user calls it
    unsigned speedIndex;     // feed rate, mm/min
    unsigned extrusionIndex; // extrusion factor, percent
    unsigned zOffsetIndex;   // Z offset, mm
};

inline constexpr GCodeToolpathKindRow kGCodeToolpathKinds[13] = {
    {"CONTOUR", "contour", 1, 1, 0},                     // Contour
    {"INFILL", "infill", 2, 2, 1},                       // Infill
    {"SUPPORT INFILL", "support infill", 4, 4, 3},       // SupportInfill
    {"RAFT", "raft", 14, 13, 11},                        // Raft
    {"DOWN", "lower skin infill", 6, 6, 5},              // DownSkinInfill
    {"UP", "upper skin infill", 7, 7, 6},                // UpSkinInfill
    {"FOLLOWING RAFT", "following raft", 15, 14, 12},    // FollowingRaft
    {"BRIM", "brim", 12, 11, 9},                         // Brim
    {"SKIRT", "skirt", 13, 12, 10},                      // Skirt
    {"DOWN", "lower skin contour", 8, 8, 7},             // DownSkinContour
    {"UP", "upper skin contour", 9, 9, 8},               // UpSkinContour
    {"SUPPORT PERIMETER", "support perimeter", 3, 3, 2}, // SupportPerimeter
    {"SUPPORT ROOF", "support roof", 5, 5, 4},           // SupportRoof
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
