// Where the menu screens put things, each number named once. Places are
// offsets from the screen's centre (or distances from its bottom edge where the
// name says so) in content units; a size is the size of the grey box drawn
// when a picture's file is missing, so the screen stays usable.
#pragma once

namespace apex::layout {

struct Offset {
    double dx = 0, dy = 0;
};
struct Size {
    double width = 0, height = 0;
};

// ---- Shared by the menu screens -----------------------------------------------------

inline constexpr Size kPictureFallback{160, 90};  // a picture of no particular role
// The arrows that browse tracks and cars.
inline constexpr Offset kLeftArrow{-400, -60}, kRightArrow{400, -60};
inline constexpr Size kArrowSize{90, 120};
// The buttons at the bottom: back on the left, the one that moves on (go,
// buy, drive) on the right.
inline constexpr Offset kForwardButton{380, 220};
inline constexpr Size kButtonSize{140, 90};

// ---- Title screen -------------------------------------------------------------------

inline constexpr double kTitleLineFromBottom = 100, kTitleLineScale = 1;

// ---- Main menu ----------------------------------------------------------------------

inline constexpr Offset kRaceButton{250, 0}, kGarageButton{-250, 0};
inline constexpr Size kMenuButtonSize{320, 200};
// The credits line, and the box over it that takes its taps.
inline constexpr double kCreditsFromBottom = 100, kCreditsScale = 0.6;
// The records line, above the two buttons.
inline constexpr double kRecordsAboveCentre = 230;
inline constexpr Size kCreditsHotspot{300, 80};
// "settings" to the left of the credits line, "help" to its right.
inline constexpr double kMenuSideLineDx = 380;
// The coin balance (top left) and the races won (top right), this far in from the edges.
inline constexpr double kProgressMargin = 40, kProgressScale = 0.5;
// The keyboard's focus frame: this much larger than the control, this thick.
inline constexpr double kFocusFramePadding = 24, kFocusFrameStroke = 5;

// ---- Track screen -------------------------------------------------------------------

inline constexpr Offset kTracksBack{-380, 220};
// The three tier buttons, one below the other; each with its padlock to the
// right and the selection mark to the left.
inline constexpr Offset kFirstTier{0, -150};
inline constexpr double kTierStep = 150;
inline constexpr Size kTierSize{220, 100};
inline constexpr double kLockDx = 150, kMarkDx = -200;
inline constexpr Size kLockSize{60, 70}, kMarkSize{70, 60};
inline constexpr double kLockedTierAlpha = 0.5;  // a tier not unlocked yet is greyed
inline constexpr Offset kTrackTitle{0, -260};
inline constexpr double kTrackTitleScale = 0.9;
inline constexpr Offset kBestLine{0, 260};
inline constexpr double kBestLineScale = 0.6;
// The track's name under the title, the picture of the circuit at the top
// left, what unlocks the first locked tier at the bottom.
inline constexpr Offset kTrackName{0, -220};
inline constexpr double kTrackNameScale = 0.45;
inline constexpr Offset kTrackMap{-470, -250};
inline constexpr Size kTrackMapSize{240, 180};
inline constexpr Offset kUnlockHint{0, 338};
inline constexpr double kUnlockHintScale = 0.35;

// ---- Garage -------------------------------------------------------------------------

inline constexpr Offset kGarageBack{-350, 220};
// The race's car sprites are small for a showroom: shown at this scale.
inline constexpr Offset kCarPicture{-250, 0};
inline constexpr Size kCarPictureSize{90, 170};
inline constexpr double kCarPictureScale = 2;
// Three rows of stat bars with their labels above; the bars of a row stand
// side by side, each as wide as the first.
inline constexpr Offset kFirstBar{-130, -120}, kFirstStatLabel{-150, -180};
inline constexpr double kStatRowStep = 120;
inline constexpr Size kBarSize{24, 40};
inline constexpr double kStatLabelScale = 0.7;
// The endings: price and balance, or the line of the car driven.
inline constexpr Offset kPriceLine{-200, 200}, kBalanceLine{-200, 260};
inline constexpr double kPriceScale = 0.7;
inline constexpr Offset kDrivenLine{-220, 220};
inline constexpr double kDrivenScale = 0.5;
// The car's name with "not owned", "owned" or "driven", at the top.
inline constexpr Offset kCarNameLine{-90, -300};
inline constexpr double kCarNameScale = 0.5;

}  // namespace apex::layout
