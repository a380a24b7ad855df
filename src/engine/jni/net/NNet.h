#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <opencv2/core.hpp>

#include "image/frame_image.h"
#include "image/region_resizer.h"
#include "net/NetworkRunCache.h"
#include "net/Tensor.h"

// One network loaded into the inference library: owns the library handle and the session, opens
// the model (optionally on a thread of its own, guarded by a watchdog), runs one image region per
// frame and hands out the library's own output memory.
class NNet {
 public:
  using InitCallback = std::function<void(bool, std::string)>;

  // Opens the model at once on the calling thread; no watchdog.
  NNet(std::string model_path, std::string module_name, std::vector<std::string> layer_names, std::int32_t compute_unit,
       std::int32_t execution_data_type);
  // With a callback the model opens on init_thread and this returns at once; the callback then
  // reports (success, module name) exactly once. Without one it behaves like the constructor above.
  NNet(std::string model_path, std::string module_name, std::vector<std::string> layer_names, std::int32_t compute_unit,
       std::int32_t execution_data_type, std::int32_t latency, InitCallback callback);
  ~NNet();

  NNet(const NNet&) = delete;
  NNet& operator=(const NNet&) = delete;
  NNet(NNet&&) = delete;
  NNet& operator=(NNet&&) = delete;

  bool init_net(std::string model_path, std::string module_name, std::vector<std::string> layer_names,
                std::int32_t compute_unit, std::int32_t execution_data_type, std::int32_t latency,
                InitCallback callback);
  void init_time_fuse(std::string module_name, int budget_ms);
  int get_init_burn_time(std::int32_t compute_unit);

  // Runs the network on the region (left, top, right, bottom) of a packed 8-bit BGR image. Within
  // one NetworkFrame, an input identical to one that already ran successfully in it is answered
  // with that run's outputs instead of running again.
  bool forward_pass(const void* buffer, int width, int height, int left, int top, int right, int bottom);
  // The same for the region of a frame image, whose input is resized straight from its source.
  bool forward_pass(const FrameImage& image, int left, int top, int right, int bottom);
  // The named layer of the last forward_pass, valid until the next one; null when not delivered.
  float* get_layer_output(const std::string& layer_name, int& d0, int& d1, int& d2, int& d3);
  bool get_open_status();

 protected:
  // Steady-clock time in whole microseconds, as milliseconds: the figure every timing line prints.
  static double duration_ms(std::chrono::steady_clock::time_point start, std::chrono::steady_clock::time_point end);

  std::atomic<bool> init_done{false};
  std::int32_t default_burn_time_ms;
  std::thread time_fuse_thread;
  void* session = nullptr;
  std::string module_name;
  void* lib_handle = nullptr;
  std::int32_t input_width = 0;
  std::int32_t input_height = 0;
  std::int32_t crop_width = 0;
  std::int32_t crop_height = 0;
  std::atomic<bool> open_status{false};
  std::atomic<bool> execute_status{false};
  std::thread init_thread;
  std::mutex init_mutex;
  std::mutex destroy_mutex;

 private:
  // Keeps the input just run on in the frame's cache, with a copy of every output layer.
  void keep_run();

  // The layers named at open, the ones a run's answer consists of.
  std::vector<std::string> output_layers;
  NetworkRunCache runs;
  RegionResizer resizer;
  // The run whose copies answer get_layer_output (null: the runtime's own memory does), and the
  // copies handed out from it, which the caller may overwrite as it may the runtime's memory.
  const std::vector<NetworkRunCache::Layer>* reused = nullptr;
  std::vector<std::vector<float>> handed_out;
};

namespace nnet_seam {

// The watchdog budget a new NNet starts with for every compute unit but the GPU (10000 ms).
// Tests shorten it to exercise the watchdog without waiting seconds.
void set_default_burn_time_ms(int budget_ms);
int default_burn_time_ms();

}  // namespace nnet_seam
