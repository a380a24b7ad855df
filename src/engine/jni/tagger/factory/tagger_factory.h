#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "model_info/ModuleRuntimeConfig.h"

class BaseTagger;
class Config;

// Turns a detector configuration into a ready tagger: opens the networks of its version and mode,
// builds the taxonomy store and wires the tagger class of the version. The networks' separate
// "model opened" reports become the one completion report the detector core waits for, so the
// factory must outlive those reports.
class TaggerFactory_NX {
 public:
  using Completion = std::function<void(bool)>;
  using NNetCallback = std::function<void(bool, std::string)>;

  TaggerFactory_NX();
  ~TaggerFactory_NX();
  TaggerFactory_NX(const TaggerFactory_NX&) = delete;
  TaggerFactory_NX& operator=(const TaggerFactory_NX&) = delete;

  // With a completion function the networks open in the background and completion(all_opened) is
  // called once they have all reported, which may be before this returns and says nothing of the
  // tagger: the caller, which stores the tagger, holds a report until it is in place. Without one
  // they open before this returns. Empty when the version has no tagger. Exceptions from building
  // a network or the store pass through to the caller.
  std::shared_ptr<BaseTagger> get_tagger(std::shared_ptr<Config> config, Completion completion);

  static ModuleRuntimeConfig get_trax_config(std::shared_ptr<Config> config, std::string module_name);
  static std::string get_model_path(std::string default_path, std::string unused, std::string module_path);

  // The two completion adapters handed to the networks.
  void all_modules_callback(bool ok, const std::string& module_name, const Completion& completion);
  void single_module_callback(bool ok, const std::string& module_name, const Completion& completion);

  std::map<std::string, int> get_module_status();

 private:
  // Builds the networks, the store and the tagger; the adapters are empty without a completion.
  std::shared_ptr<BaseTagger> build(const std::shared_ptr<Config>& config, const NNetCallback& all_modules,
                                    const NNetCallback& single_module, bool reporting);

  // Serialises recording a report with deciding whether every module has reported: the two
  // networks may report at the same moment, and exactly one report must see both done.
  std::mutex status_mutex;
  std::map<std::string, int> module_status;
};
