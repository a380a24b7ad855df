#pragma once

#include "tagger/versions/ovx_tagger_v2.h"

// Version 3: wired as version 2; its taxonomy differs.
class OvxTaggerV3 : public OvxTaggerV2 {
 public:
  using OvxTaggerV2::OvxTaggerV2;
};
