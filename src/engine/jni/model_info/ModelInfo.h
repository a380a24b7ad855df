#pragma once

#include <string>

// One model info file as found and read, once: where it was, whether it could be read and parsed,
// and what became of each key. The version lookup and the runtime properties both report from
// this one read, each with its own defaults and messages.
struct ModelInfo {
  // What reading one key (or opening the file) gave.
  struct Key {
    enum Outcome {
      NotRead,  // never attempted: no file, or not a parsable one
      Read,     // text holds the value
      Failed,   // a standard exception; text holds its message
      Unknown,  // anything else was thrown
    };
    Outcome outcome = NotRead;
    std::string text;

    bool read() const { return outcome == Read; }
    std::string value_or(const std::string& fallback) const { return read() ? text : fallback; }
  };

  enum File {
    NoRoot,      // no candidate root holds the module
    Unreadable,  // missing, not a regular file, too large, or failed to open or read
    Corrupt,     // not a JSON object with content
    Parsed,
  };

  std::string module_name;
  std::string root;  // "" with NoRoot
  File file = NoRoot;
  Key opening;  // Failed or Unknown when opening or reading the file threw

  Key version_id;
  Key tag;
  Key model_type;
  Key precision;
  Key model_path;
  Key complier;
  Key latency;
};
