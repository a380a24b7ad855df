#pragma once

// Scripted components for the tagger pipeline and the classifier decorators. Each records what
// it was handed, so a test can check both the order of the pipeline and the data it passed on.

#include <opencv2/core.hpp>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tagger/classifier/base_classifier_with_textinvalid.h"
#include "tagger/interfaces/IClassifier.h"
#include "tagger/interfaces/IDetector.h"
#include "tagger/interfaces/IImageTagFilterer.h"
#include "tagger/interfaces/IROIFilterer.h"
#include "tagger/interfaces/IROITagFilterer.h"
#include "tagger/interfaces/IROITagMapper.h"
#include "tagger/interfaces/ITagMapper.h"
#include "types/Entity.h"

namespace tagger_fakes {

inline Entity roi(const std::string& label, float object_score, Rectangle box) {
  Entity e;
  e.object_label = label;
  e.object_score = object_score;
  e.box = box;
  return e;
}

inline Entity tag(const std::string& name, float score) {
  Entity e(name);
  e.score = score;
  return e;
}

inline std::vector<std::string> names(const std::vector<Entity>& entities) {
  std::vector<std::string> out;
  for (const Entity& e : entities) out.push_back(e.display_string);
  return out;
}

// Answers from a queue of score vectors (the last one again once the queue is down to it), or
// from a function of the image when one is set.
struct ScriptedScores {
  std::deque<std::vector<float>> queue;
  std::function<std::vector<float>(const cv::Mat&)> fn;
  std::vector<cv::Mat> seen;  // deep copies of the images handed in

  std::vector<float> next(const cv::Mat& image) {
    seen.push_back(image.clone());
    if (fn) return fn(image);
    if (queue.empty()) return {};
    std::vector<float> out = queue.front();
    if (queue.size() > 1) queue.pop_front();
    return out;
  }
  int calls() const { return static_cast<int>(seen.size()); }
};

struct FakeClassifier : IClassifier {
  ScriptedScores script;
  explicit FakeClassifier(std::vector<std::vector<float>> answers = {}) {
    for (auto& a : answers) script.queue.push_back(a);
  }
  std::vector<float> classify(FrameImage image) override { return script.next(image.pixels()); }
  int calls() const { return script.calls(); }
};

// A text-invalid classifier without a network, as the decorators' own base is built.
struct FakeTextInvalidClassifier : BaseClassifier_with_textinvalid {
  ScriptedScores script;
  explicit FakeTextInvalidClassifier(std::vector<std::vector<float>> answers = {}) {
    for (auto& a : answers) script.queue.push_back(a);
  }
  std::vector<float> classify(FrameImage image) override { return script.next(image.pixels()); }
  int calls() const { return script.calls(); }
};

struct FakeDetector : IDetector {
  std::vector<Entity> objects;
  int calls = 0;
  const uchar* last_data = nullptr;
  explicit FakeDetector(std::vector<Entity> objects_ = {}) : objects(std::move(objects_)) {}
  std::vector<Entity> detect(FrameImage image) override {
    ++calls;
    last_data = image.pixels().data;
    return objects;
  }
};

// Keeps the first `keep` regions; records what the tagger set before filtering.
struct FakeROIFilterer : IROIFilterer {
  std::size_t keep = 1;
  int calls = 0;
  int seen_width = -1;
  int seen_height = -1;
  const uchar* seen_data = nullptr;
  std::vector<Entity> seen_input;
  std::vector<Entity> filter(std::vector<Entity> entities) override {
    ++calls;
    seen_width = width;
    seen_height = height;
    seen_data = image.pixels().data;
    seen_input = entities;
    if (entities.size() > keep) entities.resize(keep);
    return entities;
  }
};

// Maps scores to one tag named after the region's left edge, scored with the first score.
struct FakeROITagMapper : IROITagMapper {
  std::vector<Entity> seen_rois;  // the region held at each map call ("none" label when absent)
  std::vector<std::vector<float>> seen_scores;
  FakeROITagMapper() : IROITagMapper(nullptr) {}
  std::vector<Entity> map(std::vector<float> probs) override {
    seen_rois.push_back(roi_entity ? *roi_entity : Entity());
    seen_scores.push_back(probs);
    std::vector<Entity> out;
    if (roi_entity && !probs.empty()) {
      Entity t = tag("roi@" + std::to_string(roi_entity->box.left), probs[0]);
      t.box = roi_entity->box;
      out.push_back(t);
    }
    roi_entity.reset();
    return out;
  }
};

// One tag "c<i>" per score, in class order.
struct FakeImageTagMapper : ITagMapper {
  std::vector<std::vector<float>> seen_scores;
  FakeImageTagMapper() : ITagMapper(nullptr) {}
  std::vector<Entity> map(std::vector<float> probs) override {
    seen_scores.push_back(probs);
    std::vector<Entity> out;
    for (std::size_t i = 0; i < probs.size(); ++i) out.push_back(tag("c" + std::to_string(i), probs[i]));
    return out;
  }
};

struct FakeROITagFilterer : IROITagFilterer {
  bool drop_all = false;
  int calls = 0;
  int seen_width = -1;
  int seen_height = -1;
  std::vector<Entity> seen_rois;
  std::vector<Entity> seen_input;
  FakeROITagFilterer() : IROITagFilterer(nullptr) {}
  std::vector<Entity> filter(std::vector<Entity> entities) override {
    ++calls;
    seen_width = width;
    seen_height = height;
    seen_rois = roi_entities;
    seen_input = entities;
    if (drop_all) return {};
    for (Entity& e : entities) e.display_string += "+rf";
    return entities;
  }
};

// Keeps the first `keep` tags and marks them, so that a test sees the filterer ran.
struct FakeImageTagFilterer : IImageTagFilterer {
  std::size_t keep = 2;
  int calls = 0;
  std::vector<Entity> seen_input;
  FakeImageTagFilterer() : IImageTagFilterer(nullptr) {}
  std::vector<Entity> filter(std::vector<Entity> entities) override {
    ++calls;
    seen_input = entities;
    if (entities.size() > keep) entities.resize(keep);
    for (Entity& e : entities) e.display_string += "+if";
    return entities;
  }
};

}  // namespace tagger_fakes
