/*
 * Names the 16-bit numbers under which metadata items are looked up and set, so one number must
 * mean one item across all three groups. The groups occupy separate ranges: TIFF and EXIF end here
 * at 41996, GPS runs from 45057 to 45086, and media properties start at 61440. A new constant has
 * to keep clear of the other ranges and fit in uint16_t.
 */
#pragma once
// The tag numbers of the metadata items the host reads, writes or words by name: TIFF and
// EXIF tags as they stand, GPS tags moved up by 0xB000 and the decoders' media properties
// (0xF000 on) as the decoders number them.
#include <cstdint>

namespace plugins {

// TIFF and EXIF.
inline constexpr uint16_t kTagMake = 271;
// Values 1 to 8; the rewriting code takes a missing or out-of-range value as 1. It is set to 1
// once the pixels themselves have been turned, or viewers would turn them again.
inline constexpr uint16_t kTagOrientation = 274;
inline constexpr uint16_t kTagResolutionUnit = 296;
inline constexpr uint16_t kTagSoftware = 305;
// The lossless rewrite sets this together with the software name and the sub-second part, so the
// three describe the same change.
inline constexpr uint16_t kTagDateTime = 306;
inline constexpr uint16_t kTagYCbCrPositioning = 531;
inline constexpr uint16_t kTagExposureTime = 33434;
inline constexpr uint16_t kTagFNumber = 33437;
inline constexpr uint16_t kTagExposureProgram = 34850;
inline constexpr uint16_t kTagExifVersion = 36864;
inline constexpr uint16_t kTagComponentsConfiguration = 37121;
// An APEX value, not seconds: 7 stands for about 1/128 s. kTagExposureTime holds the time itself.
inline constexpr uint16_t kTagShutterSpeedValue = 37377;
// Also APEX: 4 stands for f/4 and 5 for about f/5.6, while kTagFNumber holds the f-number
// directly.
inline constexpr uint16_t kTagApertureValue = 37378;
inline constexpr uint16_t kTagBrightnessValue = 37379;
inline constexpr uint16_t kTagMaxApertureValue = 37381;
inline constexpr uint16_t kTagSubjectDistance = 37382;
inline constexpr uint16_t kTagMeteringMode = 37383;
inline constexpr uint16_t kTagLightSource = 37384;
inline constexpr uint16_t kTagFlash = 37385;
inline constexpr uint16_t kTagFocalLength = 37386;
inline constexpr uint16_t kTagSubjectArea = 37396;
inline constexpr uint16_t kTagMakerNote = 37500;
inline constexpr uint16_t kTagUserComment = 37510;
inline constexpr uint16_t kTagSubSecTime = 37520;
inline constexpr uint16_t kTagFlashpixVersion = 40960;
inline constexpr uint16_t kTagColorSpace = 40961;
// Updated with the height after a turn, and only when both are already present; a page without
// them does not gain them.
inline constexpr uint16_t kTagPixelXDimension = 40962;
inline constexpr uint16_t kTagPixelYDimension = 40963;
// Applies to the focal plane resolution, separately from kTagResolutionUnit, which goes with the
// image's own resolution.
inline constexpr uint16_t kTagFocalPlaneResolutionUnit = 41488;
inline constexpr uint16_t kTagSensingMethod = 41495;
inline constexpr uint16_t kTagFileSource = 41728;
inline constexpr uint16_t kTagSceneType = 41729;
inline constexpr uint16_t kTagCustomRendered = 41985;
inline constexpr uint16_t kTagExposureMode = 41986;
inline constexpr uint16_t kTagWhiteBalance = 41987;
inline constexpr uint16_t kTagFocalLengthIn35mmFilm = 41989;
inline constexpr uint16_t kTagSceneCaptureType = 41990;
inline constexpr uint16_t kTagGainControl = 41991;
inline constexpr uint16_t kTagContrast = 41992;
inline constexpr uint16_t kTagSaturation = 41993;
inline constexpr uint16_t kTagSharpness = 41994;
inline constexpr uint16_t kTagSubjectDistanceRange = 41996;

// GPS, 0xB000 above their own numbers.
inline constexpr uint16_t kTagGpsLatitudeRef = 45057;
// GPS tag 2 plus 45056 gives 45058. The standard stores the angle unsigned, so the hemisphere
// comes from the Ref item one number below.
inline constexpr uint16_t kTagGpsLatitude = 45058;
inline constexpr uint16_t kTagGpsLongitudeRef = 45059;
inline constexpr uint16_t kTagGpsLongitude = 45060;
// In the standard this is a number, not a letter as in the latitude and longitude references: 0
// above sea level, 1 below.
inline constexpr uint16_t kTagGpsAltitudeRef = 45061;
inline constexpr uint16_t kTagGpsAltitude = 45062;
inline constexpr uint16_t kTagGpsTimeStamp = 45063;
inline constexpr uint16_t kTagGpsStatus = 45065;
inline constexpr uint16_t kTagGpsMeasureMode = 45066;
inline constexpr uint16_t kTagGpsSpeedRef = 45068;
inline constexpr uint16_t kTagGpsTrackRef = 45070;
inline constexpr uint16_t kTagGpsImgDirectionRef = 45072;
inline constexpr uint16_t kTagGpsDestLatitudeRef = 45075;
inline constexpr uint16_t kTagGpsDestLatitude = 45076;
inline constexpr uint16_t kTagGpsDestLongitudeRef = 45077;
inline constexpr uint16_t kTagGpsDestLongitude = 45078;
inline constexpr uint16_t kTagGpsDestBearingRef = 45079;
inline constexpr uint16_t kTagGpsDestDistanceRef = 45081;
// GPS tag 30, the highest of this group: 45056 + 30 = 45086.
inline constexpr uint16_t kTagGpsDifferential = 45086;

// Media properties of the decoders.
inline constexpr uint16_t kTagMediaType = 61440;
// Media numbers have gaps, as the GPS ones do, so a value cannot be derived by counting on from
// its neighbour.
inline constexpr uint16_t kTagMediaLength = 61441;
inline constexpr uint16_t kTagMediaChannels = 61443;
inline constexpr uint16_t kTagMediaSamplesPerSecond = 61444;
inline constexpr uint16_t kTagMp3Length = 61704;
inline constexpr uint16_t kTagMpegVersion = 61705;
inline constexpr uint16_t kTagMpegChannelMode = 61710;
inline constexpr uint16_t kTagMpegEmphasis = 61711;

}  // namespace plugins
