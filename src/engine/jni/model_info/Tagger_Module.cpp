/*
 * Turns the text settings of a network module's info file into the typed fields that the inference
 * library is run with. One constructor takes ready values; the other gets the properties through
 * sys_utils, maps compute unit and precision by name and parses the latency. Text it cannot
 * interpret is logged and replaced by a default, so a bad info file still yields a usable module.
 */
#include "model_info/Tagger_Module.h"

#include <initializer_list>
#include <stdexcept>
#include <utility>

#include "model_info/config.h"
#include "model_info/sys_utils.h"
#include "utils/kav_log.h"

namespace {

// Sets value to the entry named name; false when no entry has that name.
template <class T>
bool find_named(const std::string& name, std::initializer_list<std::pair<const char*, T>> table, T& value) {
  // The comparison is exact and case-sensitive: "gpu" matches, "GPU" does not. On a miss value is
  // left untouched, so the caller sets its own default.
  for (const auto& entry : table) {
    if (name == entry.first) {
      value = entry.second;
      return true;
    }
  }
  return false;
}

}  // namespace

Tagger_Module::Tagger_Module(std::string name, trax::ComputeUnit unit, trax::ExecutionDataType data_type)
    : module_name(std::move(name)), compute_unit(unit), execution_data_type(data_type) {}

Tagger_Module::Tagger_Module(std::string name, std::shared_ptr<Config> config) : module_name(std::move(name)) {
  // Without a configuration the base path is empty and the default roots are searched; with one,
  // its cached read is used.
  const sys_utils::ModelProperties props = sys_utils::model_properties(
      config ? config->getModelInfo(module_name) : sys_utils::read_model_info(module_name, ""));
  const std::string& model_type = props.model_type;
  const std::string& precision = props.precision;
  KAV_LOG("QK Debug: setting COMPUTE UNIT to %s, %s", model_type.c_str(), precision.c_str());

  // Unit and precision are matched independently: "tpu" with "qasymm8" gives CPU with QASYMM8.
  if (!find_named(model_type, {{"cpu", trax::CPU}, {"gpu", trax::GPU}, {"dsp", trax::DSP}, {"npu", trax::NPU}},
                  compute_unit)) {
    KAV_LOG(
        "QK Debug: Couldn't identify the COMPUTE UNIT from .info file, so setting COMPUTE UNIT "
        "to CPU");
    compute_unit = trax::CPU;
  }

  if (!find_named(precision,
                  {{"float32", trax::FLOAT32},
                   {"float16", trax::FLOAT16},
                   {"qasymm16", trax::QASYMM16},
                   {"qasymm8", trax::QASYMM8}},
                  execution_data_type)) {
    KAV_LOG(
        "QK Debug: Couldn't identify the EXECUTION DATA TYPE from .info file, so setting "
        "EXECUTION DATA TYPE to FLOAT16");
    execution_data_type = trax::FLOAT16;
  }

  model_path = props.model_path;

  try {
    // Leading digits are enough: "12ms" gives 12. Text such as "fast" throws invalid_argument, and
    // a number too large for int throws out_of_range, which ends in the catch-all below.
    latency = std::stoi(props.latency);
  } catch (const std::invalid_argument& e) {
    KAV_LOG("QK Debug: unable to read latency .. invalid integer=%s", e.what());
    latency = 0;
  } catch (...) {
    KAV_LOG("QK Debug: unknown exception while parsing latency to integer....invalid integer");
    latency = 0;
  }
}
