// The race's numbers, each named once with its unit next to the rule it sets.
// Rates are per millisecond of `frameDelta`; speeds are in speed units (a
// car at speed 1 covers 5 content pixels a second); headings and turns in
// degrees; positions in content units from the screen's edges or centre.
#pragma once

#include <array>

namespace apex::race {

// ---- Motion, both cars ------------------------------------------------------------

// Content pixels a car covers per millisecond per speed unit.
inline constexpr double kPixelsPerMsPerSpeed = 0.005;
// Turning: degrees per millisecond per unit of speed and of the car's
// steering factor, the speed counting only up to kFullSteeringSpeed.
inline constexpr double kTurnDegPerMs = 0.003;
inline constexpr double kFullSteeringSpeed = 50;
// Accelerations are given per second; this takes dt in milliseconds to seconds.
inline constexpr double kSecondsPerMs = 0.001;
// Rolling drag acts only above this speed.
inline constexpr double kDragAboveSpeed = 5;
// Off the road a car loses speed only above this share of its top speed.
inline constexpr double kOffRoadShareOfTop = 0.3;

// ---- The player's car -------------------------------------------------------------

inline constexpr double kPlayerDragPerMs = 0.01;        // 10 speed units a second
inline constexpr double kPlayerOffRoadLossPerMs = 0.2;  // 200 speed units a second
// The brake drives a standing car backwards up to this share of top speed.
inline constexpr double kReverseShareOfTop = 0.3;
// On an obstacle a car loses this share of its speed per millisecond (0.5 %),
// but a loss that would bring its size down to kObstacleSlowest or below is
// not made.
inline constexpr double kObstacleLossPerMs = 0.005;
inline constexpr double kObstacleSlowest = 30;

// The four parameters from the chosen car's stats (each 1 to 10): base + per stat × stat.
inline constexpr double kCarAccelBase = 130, kCarAccelPerStat = 15;          // per second, from acc
inline constexpr double kCarBrakingBase = 80, kCarBrakingPerStat = 25;       // per second, from acc
inline constexpr double kCarTopSpeedBase = 220, kCarTopSpeedPerStat = 15;    // from spd
inline constexpr double kCarSteeringBase = 0.8, kCarSteeringPerStat = 0.08;  // factor, from brk

// ---- The opponent -----------------------------------------------------------------

inline constexpr double kOpponentDragPerMs = 0.005;       // 5 speed units a second
inline constexpr double kOpponentOffRoadLossPerMs = 0.1;  // 100 speed units a second
// No turn, and no loss for turning, while the point lies this close to straight ahead.
inline constexpr double kOpponentDeadZoneDeg = 3;
// Speed lost while turning: this share of the speed per millisecond per unit
// of opponentCornerBraking (0.5 % a second per unit).
inline constexpr double kCornerLossPerMs = 0.000005;
inline constexpr double kOpponentSteering = 1.3;  // steering factor, every race
// The opponent's constants grow with the race index r: base + difficulty_modifier
// × (growth / max_missions) × r, so the growth is gained over one tier's races.
inline constexpr double kOpponentAccelBase = 90, kOpponentAccelGrowth = 50;  // per second
inline constexpr double kOpponentCornerBrakingBase = 70, kOpponentCornerBrakingGrowth = 75;
inline constexpr double kOpponentTopSpeedBase = 100, kOpponentTopSpeedGrowth = 50;

// ---- Start, laps and the end ------------------------------------------------------

inline constexpr double kArmDelayMs = 150;  // after show, the countdown starts counting
// The countdown's steps ("3", "2", "1", "go!") are shown at these times of
// its clock; the race is on with the last.
inline constexpr std::array<double, 4> kCountdownAt = {0, 500, 1000, 1500};
inline constexpr double kPlayingAtMs = kCountdownAt.back();
// Both lap counters start at 1 and read this after the second crossing of the finish line.
inline constexpr int kFinishedLap = 3;
inline constexpr double kBlockadeDelayMs = 50;  // from touching the unlock line to the open blockade
// The finish line is all but invisible until this long after the player's
// first crossing, then shows itself over kFinishLineFadeMs.
inline constexpr double kFinishLineHiddenAlpha = 0.01;
inline constexpr double kFinishLineShownAfterMs = 10000;
inline constexpr double kFinishLineFadeMs = 500;
inline constexpr double kReturnMs = 3500;  // from the player's finish to the track selection

// Coins, times coins_modifier: a new best time of the track, and the first win
// of a race with index r (base + per race × (kUnlockTracks / max_missions) × r).
inline constexpr double kBestTimeCoins = 1000;
inline constexpr double kUnlockCoinsBase = 5000, kUnlockCoinsPerRace = 500, kUnlockTracks = 5.0;

// The rating prompt: after this much racing since the last answer; "LET'S DO
// IT!" sets the counter so far below that it never comes again.
inline constexpr double kRatingPromptMs = 300000;
inline constexpr double kRatingAccepted = -6000000000.0;

// ---- Display ----------------------------------------------------------------------

inline constexpr double kMarkEveryMs = 50;  // a skid mark
inline constexpr double kMarkHeight = 20;
inline constexpr double kMarkFadeAfterMs = 300, kMarkFadeMs = 290, kMarkLifeMs = 600;
inline constexpr double kReadoutEveryMs = 100;  // both read-outs
inline constexpr double kKmhPerSpeed = 0.8;     // the speed read-out
// The engine's volume follows the accelerator at this rate per millisecond,
// up to kEngineVolumeHeld while it is held and down to kEngineVolumeIdle when not.
inline constexpr double kEngineVolumePerMs = 0.003;
inline constexpr double kEngineVolumeHeld = 0.8, kEngineVolumeIdle = 0.6;

// The engine's pitch: its playback rate from standing to top speed.
inline constexpr double kEnginePitchIdle = 0.8, kEnginePitchTop = 1.6;
// The tyres squeal while the car turns at this share of its top speed or more.
inline constexpr double kSquealFromShare = 0.6;
// A knock, a splash or a scrape at a crawl still sounds this loud.
inline constexpr double kThudQuietest = 0.25;

// The repeated ground: a square of this size, its picture tiled at this scale (32 × 32 tiles of 640).
inline constexpr double kGroundSize = 20480;
inline constexpr double kGroundTextureScale = 0.03125;

// ---- The look-ahead camera ---------------------------------------------------------

// The look-ahead view draws the world at 1 - kLookAheadZoomOut of its size
// (always: a size that changes every frame would have every picture scaled
// afresh each frame, twice the drawing), and at top speed draws the car back
// from the centre by kLookAheadLead of the way to the screen's edge behind it:
// (1 + 0.5) / 0.75 = twice the road ahead that the centred view shows, in
// every direction. The lead grows with the share of top speed.
inline constexpr double kLookAheadLead = 0.5;
inline constexpr double kLookAheadZoomOut = 0.25;
// The view closes this share of the way to where it should be per millisecond's
// e-fold: a turn or a brake swings it round over about half a second.
inline constexpr double kLookAheadEaseMs = 250;

// ---- Layout of the race screen ----------------------------------------------------

// The player's car picture, and the colour of the box drawn when it is missing.
inline constexpr double kCarWidth = 64, kCarHeight = 128;

// The controls' image centres, from the screen's edges.
inline constexpr double kPedalsFromRight = 150;  // accelerator and brake
inline constexpr double kAcceleratorFromBottom = 100, kBrakeFromBottom = 300;
inline constexpr double kLeftArrowFromLeft = 150, kRightArrowFromLeft = 440;
inline constexpr double kArrowsFromBottom = 100;
// A control image that is missing is drawn as a box of this size.
inline constexpr double kMissingControlSize = 100;
// Hit areas, in image widths and heights (the image's own, unrotated size).
inline constexpr double kAcceleratorAreaWidth = 4, kArrowAreaWidth = 2.5, kAreaHeight = 2;
// The inner zone of a hit area reaches this share of its size either side of its centre.
inline constexpr double kInnerZoneHalf = 0.4;
// The controls' pictures fade out over kControlsFadeMs after this long of
// driving by keyboard or gamepad without a touch; a touch brings them back.
inline constexpr double kControlsFadeAfterMs = 4000, kControlsFadeMs = 600;
// The pause area at the middle of the top edge.
inline constexpr double kPauseAreaWidth = 300, kPauseAreaHeight = 100;

// Texts: the read-outs at the top, the countdown and the results around the centre.
inline constexpr double kReadoutScale = 0.8, kReadoutFromTop = 60;
// The time's text reaches 440 units at 100 s and more: the read-out starts
// far enough in that a glyph's width (40) stays free at the right edge.
inline constexpr double kSpeedFromLeft = 30, kTimeFromRight = 490;
inline constexpr double kCountdownScale = 2, kCountdownAboveCentre = 200;
inline constexpr double kOpponentWinsAboveCentre = 200, kOpponentWinsScale = 0.8;
inline constexpr double kUnlockedAboveCentre = 150, kBestBelowCentre = 150, kRewardScale = 0.7;
inline constexpr double kWinScale = 1;

// The race information under the time: lap, position, gap, right-aligned a
// glyph's width from the right edge, on a dark panel.
inline constexpr double kInfoScale = 0.6, kInfoFromRight = 40;
inline constexpr double kInfoFirstFromTop = 115, kInfoLineStep = 42;
inline constexpr double kInfoPanelWidth = 330, kInfoPanelAlpha = 0.4;
// The circuit's map in the top-left corner under the speed: its box from the
// left and top edges, the line's thickness and the two cars' dots.
inline constexpr double kMapFromLeft = 30, kMapFromTop = 100, kMapWidth = 240, kMapHeight = 170;
inline constexpr double kMapMargin = 12, kMapLineWidth = 4, kMapDot = 14;
// The results card: its width, text scale and line step, in the band the
// finish texts leave free at the bottom.
inline constexpr double kCardWidth = 960, kCardScale = 0.45, kCardLineStep = 28;
inline constexpr double kCardPadding = 10, kCardFromBottom = 10;
// Text read-outs change at most this often.
inline constexpr double kInfoEveryMs = kReadoutEveryMs;

}  // namespace apex::race
