#pragma once

// Which branches a tagger runs for a frame. The values are part of the contract with the detector
// core, which may hand over any integer: values other than these three yield no tags.
enum WorkingMode : int {
  ROI_AND_SCENE = 0,  // region branch, scene branch when the region branch yields nothing
  ROI_ONLY = 1,
  SCENE_ONLY = 2,
};
