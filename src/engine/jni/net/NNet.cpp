#include "net/NNet.h"

#include <chrono>
#include <exception>
#include <memory>
#include <opencv2/core.hpp>
#include <stdexcept>
#include <utility>

#include "image/image_preprocessor.h"
#include "model_info/sys_utils.h"
#include "model_info/trax_types.h"
#include "net/ModelInitError.h"
#include "net/NetworkFrame.h"
#include "utils/dl_loader.h"
#include "utils/kav_log.h"
#include "utils/thread_self.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// Atomic because it may be set on one thread while another constructs a network. Each NNet copies
// it once at construction, so a later change leaves existing networks as they are.
std::atomic<int> g_default_burn_time_ms{10000};

// The largest input side a network may ask for. Every frame is resized to the network's input and
// turned into floats, so a side of S costs 12 S^2 bytes per run: 4096 (200 MB) is above every
// camera network (a few hundred to a few thousand pixels a side) and above the long side of a
// 12-megapixel sensor's frames, beyond which a larger input adds no detail; a model that declares
// more would have each frame allocate gigabytes and fail, or be killed for its memory on a phone.
constexpr std::int32_t kMaxInputSide = 4096;

bool usable_input_size(std::int32_t width, std::int32_t height) {
  return width > 0 && height > 0 && width <= kMaxInputSide && height <= kMaxInputSide;
}

}  // namespace

namespace nnet_seam {

void set_default_burn_time_ms(int budget_ms) { g_default_burn_time_ms.store(budget_ms); }
int default_burn_time_ms() { return g_default_burn_time_ms.load(); }

}  // namespace nnet_seam

NNet::NNet(std::string model_path, std::string module_name_, std::vector<std::string> layer_names,
           std::int32_t compute_unit, std::int32_t execution_data_type)
    : default_burn_time_ms(nnet_seam::default_burn_time_ms()) {
  init_net(std::move(model_path), std::move(module_name_), std::move(layer_names), compute_unit, execution_data_type, 0,
           InitCallback());
}

NNet::NNet(std::string model_path, std::string module_name_, std::vector<std::string> layer_names,
           std::int32_t compute_unit, std::int32_t execution_data_type, std::int32_t latency, InitCallback callback)
    : default_burn_time_ms(nnet_seam::default_burn_time_ms()) {
  if (!callback) {
    // Without anyone to report to, the open happens here and the latency hint is not passed on.
    init_net(std::move(model_path), std::move(module_name_), std::move(layer_names), compute_unit, execution_data_type,
             0, InitCallback());
    return;
  }
  module_name = module_name_;
  const std::string fuse_module = module_name_;
  // The open and the watchdog may both have an outcome to report; the caller hears only the first.
  auto reported = std::make_shared<std::atomic<bool>>(false);
  // exchange() returns the old value, so whichever thread comes first sees false and calls the
  // callback, and the other sees true and stays silent. The flag is shared rather than a member,
  // so it outlives the network if the callback destroys it.
  InitCallback report_once = [callback, reported](bool ok, std::string name) {
    if (!reported->exchange(true)) callback(ok, std::move(name));
  };
  // The arguments are captured by copy because the constructor returns, and its parameters die,
  // while the thread still runs. Only this is shared, which is why the destructor has to deal with
  // the thread first.
  init_thread = std::thread(
      [this, model_path, module_name_, layer_names, compute_unit, execution_data_type, latency, report_once]() {
        // An exception escaping a thread ends the whole process; the camera must keep running.
        try {
          init_net(model_path, module_name_, layer_names, compute_unit, execution_data_type, latency, report_once);
        } catch (const std::exception& e) {
          // If init_net() is left by an exception before it sets init_done, nothing is reported
          // from here; the watchdog reports the failure once the budget has run out.
          KAV_LOG("QK Debug: Exception on init thread for %s: %s", module_name_.c_str(), e.what());
        } catch (...) {
          KAV_LOG("QK Debug: Unknown exception on init thread for %s", module_name_.c_str());
        }
      });
  const int budget = get_init_burn_time(compute_unit);
  time_fuse_thread = std::thread([this, fuse_module, budget, report_once]() {
    try {
      init_time_fuse(fuse_module, budget);
    } catch (const kav::ModelInitError& e) {
      KAV_LOG("QK Debug: ModelInitError: %s", e.what());
      // An open past its budget counts as failed: the caller is told now instead of waiting on an
      // open that may never end. Should the open still finish, its own report is dropped.
      if (!init_done) report_once(false, fuse_module);
    } catch (const std::exception& e) {
      KAV_LOG("QK Debug: Exception in init_time_fuse: %s", e.what());
    } catch (...) {
      KAV_LOG("QK Debug: Unknown exception in init_time_fuse for %s", fuse_module.c_str());
    }
  });
}

bool NNet::init_net(std::string model_path, std::string module_name_, std::vector<std::string> layer_names,
                    std::int32_t compute_unit, std::int32_t execution_data_type, std::int32_t latency,
                    InitCallback callback) {
  std::unique_lock<std::mutex> lock(init_mutex);
  KAV_LOG("QK Debug: NNet Constructor called for %s, %s", model_path.c_str(), module_name_.c_str());
  open_status = false;
  execute_status = false;
  // The constructor stored the name before starting this thread; writing it again unchanged would
  // race with the destructor's log line.
  if (module_name != module_name_) module_name = module_name_;

  std::vector<const char*> name_ptrs;
  name_ptrs.reserve(layer_names.size());
  for (const std::string& name : layer_names) name_ptrs.push_back(name.c_str());
  const char** names = name_ptrs.empty() ? nullptr : name_ptrs.data();
  const std::uint64_t count = static_cast<std::uint64_t>(name_ptrs.size());

  lib_handle = get_kelvra_lib_handle();
  KelvraWrapper_create_fn create_fn = get_create_fptr(lib_handle);
  KelvraWrapper_openDLModel_fn open_fn = get_open_fptr(lib_handle);
  KelvraWrapper_openDLModel_direct_fn open_direct_fn = get_open_fptr_direct(lib_handle);
  KelvraWrapper_openDLModel_direct_latency_fn open_latency_fn = get_open_fptr_direct_latency(lib_handle);
  KelvraWrapper_getInputDimens_fn dimens_fn = get_inputDimens_fptr(lib_handle);

  bool success = false;
  // What the open was asked to open, for the line that reports a failure.
  std::string tried;
  SteadyClock::time_point start;
  if (create_fn == nullptr) {
    session = nullptr;
    start = SteadyClock::now();
  } else {
    session = create_fn();
    start = SteadyClock::now();
    if (session != nullptr) {
      try {
        if (names_model_file(model_path)) {
          tried = "the model file " + model_path;
          if (open_latency_fn != nullptr) {
            success =
                open_latency_fn(session, model_path.c_str(), names, count, compute_unit, execution_data_type, latency);
          } else {
            KAV_LOG("QK Debug: failed to pass latency to trax");
            success = open_direct_fn != nullptr &&
                      open_direct_fn(session, model_path.c_str(), names, count, compute_unit, execution_data_type);
          }
        } else {
          const std::string base = get_final_models_base_path(module_name_, model_path);
          tried = base.empty() ? "no directory " + module_name_ + " under " + model_path + " or the device's roots"
                               : "the directory " + base + module_name_ + "/";
          success = open_fn != nullptr && open_fn(session, base.c_str(), module_name_.c_str(), names, count,
                                                  compute_unit, execution_data_type);
        }
      } catch (const std::exception&) {
        KAV_LOG("Kelvra: TRAX session returned NULL ! Exception thrown in open for module %s", module_name_.c_str());
        success = false;
      } catch (...) {
        // Anything else would escape the opening thread and end the process.
        KAV_LOG("Kelvra: TRAX session returned NULL ! Exception thrown in open for module %s", module_name_.c_str());
        success = false;
      }
      if (success) {
        success = dimens_fn != nullptr && dimens_fn(session, &input_width, &input_height);
      }
      if (success && !usable_input_size(input_width, input_height)) {
        KAV_LOG("QK Debug: NNet input size %d x %d of module %s is not within 1 to %d a side: open failed",
                static_cast<int>(input_width), static_cast<int>(input_height), module_name_.c_str(),
                static_cast<int>(kMaxInputSide));
        success = false;
      }
    }
  }
  const SteadyClock::time_point end = SteadyClock::now();

  KAV_LOG("QK Debug: NNet Contructor %s for module %s", success ? "completed" : "failed", module_name_.c_str());
  if (!success && !tried.empty()) {
    KAV_LOG("QK Debug: Model open failed for module %s, tried %s", module_name_.c_str(), tried.c_str());
  }
  KAV_LOG("QK Debug: engine-compute: Open time taken: %0.3f ms for module %s", duration_ms(start, end),
          module_name_.c_str());

  output_layers = layer_names;
  open_status = success;
  init_done = true;
  lock.unlock();
  // Last: whoever hears the report may destroy this network from inside the callback.
  if (callback) callback(success, std::string(module_name_));
  return success;
}

// Sleeps in steps of at most 250 ms and looks at init_done after each. A budget of 600 gives steps
// of 250, 250 and 100; if the open is still unfinished at 600, the next turn throws
// ModelInitError. A budget of 0 or less throws at once. Elapsed time is the sum of the requested
// sleeps, not a clock reading, so the real wait can be somewhat longer.
void NNet::init_time_fuse(std::string module_name_, int budget_ms) {
  KAV_LOG("QK Debug: init_time_fuse_start for %s", module_name_.c_str());
  KAV_LOG("QK Debug: maximum_allowed_burn_time_for %s=%d", module_name_.c_str(), budget_ms);
  int elapsed = 0;
  for (;;) {
    if (elapsed >= budget_ms) {
      throw kav::ModelInitError("Model initialization for " + module_name_ + " is taking more than " +
                                std::to_string(budget_ms) + " ms. Expected shorter initilization time.");
    }
    const int remaining = budget_ms - elapsed;
    const int step = remaining < 250 ? remaining : 250;
    if (remaining >= 1) std::this_thread::sleep_for(std::chrono::milliseconds(step));
    elapsed += step;
    KAV_LOG("QK Debug: init_time_fuse for %s, time taken=%d", module_name_.c_str(), elapsed);
    if (init_done) {
      KAV_LOG("QK Debug: init_time_fuse_stop for %s, time taken=%d", module_name_.c_str(), elapsed);
      return;
    }
  }
}

// The GPU budget is fixed at one minute; the adjustable default applies to the other units.
int NNet::get_init_burn_time(std::int32_t compute_unit) {
  return compute_unit == trax::GPU ? 60000 : default_burn_time_ms;
}

bool NNet::forward_pass(const void* buffer, int width, int height, int left, int top, int right, int bottom) {
  if (!open_status) return false;
  if (width == 0 || height == 0) {
    KAV_LOG("QK Debug: forward_pass not called since image width or height is 0");
    return false;
  }
  // The frame is only read, never written.
  return forward_pass(FrameImage(cv::Mat(height, width, CV_8UC3, const_cast<void*>(buffer))), left, top, right, bottom);
}

bool NNet::forward_pass(const FrameImage& image, int left, int top, int right, int bottom) {
  if (!open_status) return false;
  const int width = image.cols;
  const int height = image.rows;
  if (width == 0 || height == 0) {
    KAV_LOG("QK Debug: forward_pass not called since image width or height is 0");
    return false;
  }
  KAV_LOG("QK Debug: NNet forward pass called");
  KelvraWrapper_execute_fn execute_fn = get_execute_fptr(lib_handle);
  crop_width = right - left;
  crop_height = bottom - top;

  reused = nullptr;
  runs.start(NetworkFrame::current());
  // Prepared in the cache's next buffer, which a successful run keeps as it is.
  cv::Mat& input = runs.next_input();
  kavora::cropResizeBGR(image, left, top, right, bottom, input_width, input_height, resizer, input);
  if (!input.isContinuous()) input = input.clone();

  const std::size_t input_bytes = input.total() * input.elemSize();
  if (open_status) reused = runs.find(input.data, input_bytes);
  if (reused != nullptr) {
    execute_status = true;
    KAV_LOG("QK Debug: engine-compute: Execute skipped for module %s: this frame already ran it on the same input",
            module_name.c_str());
    return true;
  }

  const SteadyClock::time_point start = SteadyClock::now();
  bool ok = false;
  if (open_status && execute_fn != nullptr) {
    ok = execute_fn(session, input.data, input_width, input_height, 1);
  }
  execute_status = ok;
  const SteadyClock::time_point end = SteadyClock::now();
  if (ok && NetworkFrame::current() != 0) keep_run();
  KAV_LOG("QK Debug: engine-compute: Execute time taken: %.3f ms for module %s", duration_ms(start, end),
          module_name.c_str());
  return ok;
}

// Looks in one place only: the cached run if the last pass was answered from it, otherwise the
// library. When a layer is missing from a cached run, the library is not asked, since its memory
// may belong to a run on another input.
float* NNet::get_layer_output(const std::string& layer_name, int& d0, int& d1, int& d2, int& d3) {
  if (!open_status) return nullptr;
  KAV_LOG("QK Debug: NNet get layer output called for %s", layer_name.c_str());
  KelvraWrapper_getLayerOutput_fn output_fn = get_output_fptr(lib_handle);
  if (execute_status && reused != nullptr) {
    for (std::size_t i = 0; i < reused->size(); ++i) {
      const NetworkRunCache::Layer& layer = (*reused)[i];
      if (layer.name != layer_name || !layer.present) continue;
      // One slot per layer keeps earlier pointers valid: fetching "mbox_conf" after "mbox_loc"
      // fills another slot and leaves the first alone. The copy shields the cache from callers
      // that write into the result, as the softmax in NMS_SSD::nms() does. Asking for the same
      // layer again refills its slot with the original values.
      handed_out.resize(reused->size());
      handed_out[i] = layer.values;
      d0 = layer.dims[0];
      d1 = layer.dims[1];
      d2 = layer.dims[2];
      d3 = layer.dims[3];
      KAV_LOG("QK Debug: NNet get layer output completed for %s", layer_name.c_str());
      return handed_out[i].data();
    }
  } else if (execute_status && output_fn != nullptr) {
    float* p = output_fn(session, layer_name.c_str(), &d0, &d1, &d2, &d3);
    if (p != nullptr) {
      KAV_LOG("QK Debug: NNet get layer output completed for %s", layer_name.c_str());
      return p;
    }
  }
  KAV_LOG("QK Debug: NNet get layer output NULL for %s", layer_name.c_str());
  try {
    // Thrown only to be caught and logged right below; the caller learns of the missing layer from
    // the null pointer.
    throw std::runtime_error("Kelvra: TRAX returned NULL for layerName " + layer_name);
  } catch (const std::exception& e) {
    KAV_LOG("QK Debug: Exception in getLayerOutput : %s", e.what());
  } catch (...) {
    KAV_LOG("QK Debug: Unknown exception occured in getLayerOutput");
  }
  KAV_LOG("QK Debug: NNet get layer output completed for %s", layer_name.c_str());
  return nullptr;
}

// Must follow a successful execute directly, while the library still holds that run's outputs.
// runs.add() claims the buffer that forward_pass() prepared, so input and layers end up in the
// same entry.
void NNet::keep_run() {
  KelvraWrapper_getLayerOutput_fn output_fn = get_output_fptr(lib_handle);
  std::vector<NetworkRunCache::Layer>& layers = runs.add(output_layers.size());
  for (std::size_t i = 0; i < output_layers.size(); ++i) {
    NetworkRunCache::Layer& layer = layers[i];
    layer.name = output_layers[i];
    int d[4] = {0, 0, 0, 0};
    const float* p =
        output_fn == nullptr ? nullptr : output_fn(session, layer.name.c_str(), &d[0], &d[1], &d[2], &d[3]);
    // A layer that was not delivered keeps its entry with present false. Its older values may
    // remain in the reused buffer, so readers must test present first.
    layer.present = p != nullptr;
    if (!layer.present) continue;
    layer.dims = {d[0], d[1], d[2], d[3]};
    std::size_t count = 1;
    // Sizes 1, 1, 8190 and 5 give 40950 values. A zero or negative size makes the count 0, so a
    // negative number cannot turn into a huge unsigned one.
    for (int v : d) count *= v > 0 ? static_cast<std::size_t>(v) : 0;
    layer.values.assign(p, p + count);
  }
}

double NNet::duration_ms(SteadyClock::time_point start, SteadyClock::time_point end) {
  // The division drops the rest below a microsecond: 1234567 ns becomes 1234 us and is returned as
  // 1.234.
  const long long ns = std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count();
  const long long us = ns / 1000;
  return static_cast<double>(us) / 1000.0;
}

bool NNet::get_open_status() { return open_status; }

// Can block for as long as the open takes, and then for up to one watchdog step of 250 ms. Both
// threads use members of this object, so neither may be joined after the session is gone.
NNet::~NNet() {
  std::lock_guard<std::mutex> lock(destroy_mutex);
  // Destroyed from the report of one of its own threads: that thread has nothing left to do with
  // this network once the report returns, so it is let go instead of joined.
  if (init_thread.joinable() && !detach_if_current(init_thread)) {
    KAV_LOG("QK Debug: Joining init thread in ~NNet for %s", module_name.c_str());
    init_thread.join();
  }
  if (time_fuse_thread.joinable() && !detach_if_current(time_fuse_thread)) time_fuse_thread.join();

  const SteadyClock::time_point start = SteadyClock::now();
  KelvraWrapper_destroy_fn destroy_fn = get_destroy_fptr(lib_handle);
  // The session goes before the library handle, because destroy_fn is looked up through that
  // handle.
  if (destroy_fn != nullptr && session != nullptr) destroy_fn(session);
  session = nullptr;
  const SteadyClock::time_point end = SteadyClock::now();

  release_kelvra_lib_handle(lib_handle);
  lib_handle = nullptr;
  KAV_LOG("QK Debug: Closing of Kelvra handle completed in ~NNet for %s", module_name.c_str());
  KAV_LOG("QK Debug: engine-compute: Close time taken: %0.3f ms for module %s", duration_ms(start, end),
          module_name.c_str());
}
