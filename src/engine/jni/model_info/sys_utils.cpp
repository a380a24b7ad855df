/*
 * Finds a module's info file among several root directories, reads it once into a ModelInfo, and
 * derives the model version or the runtime properties from that record. Reading logs nothing and
 * keeps the outcome of each key; the two views log it later, so several views can report from one
 * read. Failures become file states or key outcomes, which the views replace by defaults, and
 * those differ between them: a missing version is "v4" for the version lookup but "v6" among the
 * properties. The global functions at the end run the same steps over the default roots.
 */
#include "model_info/sys_utils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <nlohmann/json.hpp>
#include <utility>

#include "utils/kav_log.h"

namespace {

using json = nlohmann::json;

// The root must end in a slash, since none is added: "/vendor/qelm/image_understanding/db/" with
// module "abc" gives "/vendor/qelm/image_understanding/db/abc/abc_cnn.info".
std::string info_file_path(const std::string& root, const std::string& module_name) {
  return root + module_name + "/" + module_name + "_cnn.info";
}

// Tries base_path first and then the roots in their order; the first one under which the module's
// name exists wins. Only that entry is tested, not the info file in it, so a module directory
// without an info file still ends the search. An empty result means that no root was found.
std::string find_root(const std::string& module_name, const std::string& base_path,
                      const std::vector<std::string>& roots) {
  std::vector<std::string> candidates;
  candidates.reserve(roots.size() + 1);
  candidates.push_back(base_path);
  candidates.insert(candidates.end(), roots.begin(), roots.end());
  for (const std::string& root : candidates) {
    struct stat st;
    if (::stat((root + module_name).c_str(), &st) == 0) return root;
  }
  return "";
}

// The limit is inclusive: a file of exactly kMaxInfoFileBytes is accepted.
bool is_small_regular_file(const struct stat& st) {
  return S_ISREG(st.st_mode) && st.st_size <= sys_utils::kMaxInfoFileBytes;
}

// Owns a descriptor and closes it on each way out of the reader, including an exception while the
// contents grow. A negative value from a failed open is held but not closed.
class ScopedFd {
 public:
  explicit ScopedFd(int fd) : fd_(fd) {}
  ~ScopedFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same descriptor twice, and the second close could hit an unrelated file
  // that had been given the number meanwhile.
  ScopedFd(const ScopedFd&) = delete;
  ScopedFd& operator=(const ScopedFd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Reads the whole info file. Only a regular file of at most kMaxInfoFileBytes is read: a directory,
// a device (an endless one among them) or a pipe is as unreadable as a missing file, and is never
// waited on. The file is checked before it is opened, and once more on the descriptor in case it
// was replaced in between.
bool read_info_file(const std::string& path, std::string& contents) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !is_small_regular_file(st)) return false;
  // O_NONBLOCK keeps the open from waiting for a writer if the path has become a pipe since the
  // check above; O_CLOEXEC keeps the descriptor out of programs the process executes.
  ScopedFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !is_small_regular_file(st)) return false;
  contents.clear();
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof(buffer));
    // A signal interrupted the read before any data arrived, so it is simply repeated.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    // End of file. An empty file also succeeds here, with empty contents, and is then classed as
    // Corrupt by the parse rather than as Unreadable.
    if (n == 0) return true;
    // Checked before appending, so contents stays within the limit even if the file grows after
    // fstat.
    if (contents.size() + static_cast<std::size_t>(n) > static_cast<std::size_t>(sys_utils::kMaxInfoFileBytes)) {
      return false;  // grew past the limit while being read
    }
    contents.append(buffer, static_cast<std::size_t>(n));
  }
}

// The info file as a JSON object with content, or a discarded value.
json parse_info(const std::string& contents) {
  // With exceptions off, a syntax error gives a discarded value instead of a throw.
  json doc = json::parse(contents, nullptr, /*allow_exceptions=*/false);
  // Valid JSON can be refused too: "[]" is not an object and "{}" has no content, and both count
  // as corrupt.
  if (doc.is_discarded() || !doc.is_object() || doc.empty()) return json(json::value_t::discarded);
  return doc;
}

// Turns a failed lookup into an outcome instead of letting it escape, so one bad key does not stop
// the others from being read. A missing key throws in at(), and a value that is not a string
// throws in get(): "latency": 12 without quotes ends as Failed, while "latency": "12" is Read.
ModelInfo::Key read_key(const json& doc, const char* name) {
  ModelInfo::Key key;
  try {
    key.text = doc.at(name).get<std::string>();
    key.outcome = ModelInfo::Key::Read;
  } catch (const std::exception& e) {
    key.outcome = ModelInfo::Key::Failed;
    key.text = e.what();
  } catch (...) {
    key.outcome = ModelInfo::Key::Unknown;
  }
  return key;
}

// Reads all keys whatever their outcome, so after a parsed file none is left at NotRead. The
// logging helpers rely on this, as their last branch treats any other outcome as an unknown
// exception.
void read_keys(const json& doc, ModelInfo& info) {
  info.version_id = read_key(doc, "version_id");
  info.tag = read_key(doc, "tag");
  info.model_type = read_key(doc, "model_type");
  info.precision = read_key(doc, "precision");
  info.model_path = read_key(doc, "model_path");
  info.complier = read_key(doc, "complier");
  info.latency = read_key(doc, "latency");
}

// Sets info.file on every path. An ordinary refusal leaves opening at NotRead; an exception also
// gives Unreadable but records its message in opening, which is how log_search tells the two
// apart.
void read_file_into(const std::string& path, ModelInfo& info) {
  std::string contents;
  try {
    if (!read_info_file(path, contents)) {
      info.file = ModelInfo::Unreadable;
      return;
    }
    const json doc = parse_info(contents);
    if (doc.is_discarded()) {
      info.file = ModelInfo::Corrupt;
      return;
    }
    read_keys(doc, info);
    // Set only once the keys are in place, so Parsed tells the views that each key has an outcome
    // to report.
    info.file = ModelInfo::Parsed;
  } catch (const std::exception& e) {
    info.file = ModelInfo::Unreadable;
    info.opening = {ModelInfo::Key::Failed, e.what()};
  } catch (...) {
    info.file = ModelInfo::Unreadable;
    info.opening = {ModelInfo::Key::Unknown, std::string()};
  }
}

void log_root(const std::string& module_name, const std::string& root) {
  if (root.empty()) {
    KAV_LOG("QK Debug: Base model parent path not found for %s", module_name.c_str());
  } else {
    KAV_LOG("QK Debug: Base model parent path: %s for %s", root.c_str(), module_name.c_str());
  }
}

// What finding and opening the file logged, repeated by each view of the read.
void log_search(const ModelInfo& info) {
  log_root(info.module_name, info.root);
  if (info.opening.outcome == ModelInfo::Key::Failed) {
    KAV_LOG("QK Debug: Exception in opening info file : %s", info.opening.text.c_str());
  } else if (info.opening.outcome == ModelInfo::Key::Unknown) {
    KAV_LOG("QK Debug: Unknown exception occured while opening info file");
  }
}

// A key's value, or why it could not be read, in the wording the version and tag keys share.
void log_named_key(const ModelInfo::Key& key, const char* name) {
  if (key.read()) {
    KAV_LOG("QK Debug: %s=%s", name, key.text.c_str());
  } else if (key.outcome == ModelInfo::Key::Failed) {
    KAV_LOG("QK Debug: unable to read %s=%s", name, key.text.c_str());
  } else {
    KAV_LOG("QK Debug: unknown exception while reading %s", name);
  }
}

void log_version_keys(const ModelInfo& info) {
  log_named_key(info.version_id, "version");
  log_named_key(info.tag, "tag");
}

void log_latency(const ModelInfo::Key& latency) { log_named_key(latency, "latency"); }

// The version lookup's own wording for a compiler entry that cannot be read.
void log_compiler_for_version(const ModelInfo::Key& complier) {
  if (complier.read()) {
    KAV_LOG("QK Debug: Compiler=%s", complier.text.c_str());
  } else if (complier.outcome == ModelInfo::Key::Failed) {
    KAV_LOG("QK Debug: Compiler info not found : %s", complier.text.c_str());
  } else {
    KAV_LOG("QK Debug: unknown exception while reading compiler version");
  }
}

void log_property_keys(const ModelInfo& info) {
  // One read for both: without a compute unit the precision keeps its default too.
  const ModelInfo::Key& runtime_failure = info.model_type.read() ? info.precision : info.model_type;
  // When both keys were read, runtime_failure is the precision with outcome Read, and neither
  // branch logs.
  if (runtime_failure.outcome == ModelInfo::Key::Failed) {
    KAV_LOG("QK Debug: Exception in reading from info file : %s", runtime_failure.text.c_str());
  } else if (runtime_failure.outcome == ModelInfo::Key::Unknown) {
    KAV_LOG("QK Debug: Unknown exception occured while reading info file");
  }
  if (info.model_path.outcome == ModelInfo::Key::Failed) {
    KAV_LOG("QK Debug: \"model_path\" could not be found in the meta file");
  } else if (info.model_path.outcome == ModelInfo::Key::Unknown) {
    KAV_LOG("QK Debug: Unknown exception occured while reading model_path in info file");
  }
  if (info.complier.read()) {
    KAV_LOG("QK Debug: Compiler=%s", info.complier.text.c_str());
  } else if (info.complier.outcome == ModelInfo::Key::Failed) {
    KAV_LOG("QK Debug: Compiler info not found : %s", info.complier.text.c_str());
  } else {
    KAV_LOG("QK Debug: Unknown exception occured while reading compiler info in info file");
  }
}

}  // namespace

namespace sys_utils {

// Built at the first call, which the language makes thread-safe, and kept for the life of the
// process, so the returned reference stays valid. The order is the search priority after the
// caller's base path: /system comes before /vendor.
const std::vector<std::string>& default_model_roots() {
  static const std::vector<std::string> roots = {
      "/system/qelm/image_understanding/db/",
      "/system/etc/qelm/image_understanding/db/",
      "/vendor/qelm/image_understanding/db/",
      "/vendor/etc/qelm/image_understanding/db/",
  };
  return roots;
}

// Returns the root itself, without the module's name appended.
std::string get_final_models_base_path(const std::string& module_name, const std::string& base_path,
                                       const std::vector<std::string>& roots) {
  const std::string root = find_root(module_name, base_path, roots);
  log_root(module_name, root);
  return root;
}

// Does not log or report failure by throwing from the file read: the caller looks at info.file.
// The module name and root are filled in first, because log_search needs them even when no file
// could be read.
ModelInfo read_model_info(const std::string& module_name, const std::string& base_path,
                          const std::vector<std::string>& roots) {
  ModelInfo info;
  info.module_name = module_name;
  info.root = find_root(module_name, base_path, roots);
  // With no root the path would be relative to the working directory: never open it.
  if (info.root.empty()) return info;
  read_file_into(info_file_path(info.root, module_name), info);
  return info;
}

ModelInfo read_model_info(const std::string& module_name, const std::string& base_path) {
  return read_model_info(module_name, base_path, default_model_roots());
}

// Gives the version text as the file has it, without checking that it is a known one. "v4" stands
// in when there is no root, when the file is unreadable or corrupt, and also when the file parsed
// but its version_id could not be read.
std::string get_model_version(const ModelInfo& info) {
  const std::string fallback = "v4";
  log_search(info);
  if (info.file == ModelInfo::NoRoot || info.file == ModelInfo::Unreadable) {
    KAV_LOG("QK Debug: Loading model version from model info file failed, default version_id: %s", fallback.c_str());
    return fallback;
  }
  if (info.file == ModelInfo::Corrupt) {
    KAV_LOG("QK Debug: Info file is corrupt");
    return fallback;
  }
  log_version_keys(info);
  log_latency(info.latency);
  log_compiler_for_version(info.complier);
  return info.version_id.value_or(fallback);
}

// Unlike the version lookup this has no early return: keys that were not read fall back one by one
// through value_or, so a file that could not be found yields "v6", "cpu", "float16", an empty
// model path and "0".
ModelProperties model_properties(const ModelInfo& info) {
  log_search(info);
  if (info.file == ModelInfo::Corrupt) {
    KAV_LOG("QK Debug: info file is corrupt");
  } else if (info.file == ModelInfo::Parsed) {
    log_version_keys(info);
    log_property_keys(info);
    log_latency(info.latency);
  }
  // The precision counts only together with a compute unit. A file with precision "qasymm8" but no
  // model_type gives "cpu" and "float16", while one with model_type "gpu" but no precision keeps
  // "gpu" and gets "float16".
  const bool runtime_read = info.model_type.read() && info.precision.read();
  return {info.version_id.value_or("v6"), info.model_type.value_or("cpu"),
          runtime_read ? info.precision.text : std::string("float16"), info.model_path.value_or(""),
          info.latency.value_or("0")};
}

// The same values and logging as model_properties, keyed by the names used in the info file. All
// five entries are present whatever could be read, since defaults are already filled in.
std::map<std::string, std::string> get_model_properties(const ModelInfo& info) {
  ModelProperties props = model_properties(info);
  return {{"version_id", std::move(props.version_id)},
          {"model_type", std::move(props.model_type)},
          {"precision", std::move(props.precision)},
          {"model_path", std::move(props.model_path)},
          {"latency", std::move(props.latency)}};
}

// Reads the file anew at each call. A caller that needs version and properties from the same state
// of the file should read one ModelInfo and pass it to both views.
std::string get_model_version(const std::string& module_name, const std::string& base_path,
                              const std::vector<std::string>& roots) {
  return get_model_version(read_model_info(module_name, base_path, roots));
}

std::map<std::string, std::string> get_model_properties(const std::string& module_name, const std::string& base_path,
                                                        const std::vector<std::string>& roots) {
  return get_model_properties(read_model_info(module_name, base_path, roots));
}

}  // namespace sys_utils

std::string get_final_models_base_path(std::string module_name, std::string base_path) {
  return sys_utils::get_final_models_base_path(module_name, base_path, sys_utils::default_model_roots());
}

// True only for an existing regular file, or a link that leads to one; a directory or a missing
// path gives false. The size limit of info files is not applied here.
bool names_model_file(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Searches base_path before the default roots, and gives "v4" if none of them holds the module.
std::string get_model_version(std::string module_name, std::string base_path) {
  return sys_utils::get_model_version(module_name, base_path, sys_utils::default_model_roots());
}

std::map<std::string, std::string> get_model_properties(std::string module_name, std::string base_path) {
  return sys_utils::get_model_properties(module_name, base_path, sys_utils::default_model_roots());
}

int get_custom_adb_int_val(std::string) { return 0; }

std::string get_custom_adb_str_val(std::string) { return ""; }
