/*
 * Finds the fixed input size and the output names of an ONNX model by walking its protobuf bytes
 * directly, without building the network. One pass over the graph collects initializers, inputs
 * and outputs; the input is chosen only afterwards, when all initializer names are known. Nested
 * messages are handled as cursors into the one buffer that holds the file, so that buffer must
 * outlive them. Fields of no interest are stepped over, while a field that runs past the end of
 * its message fails the whole read.
 */
#include "OnnxGraphInfo.h"

#include <fstream>
#include <iterator>
#include <set>

namespace kelvra_host {

namespace {

// A cursor over protobuf wire format; every read checks the bounds of its message.
class WireReader {
 public:
  WireReader(const char* begin, const char* end) : p_(begin), end_(end) {}

  bool done() const { return p_ >= end_; }

  // Each byte carries seven bits, lowest group first, and its high bit says that another follows:
  // AC 02 gives 44 + (2 << 7) = 300. A value that still continues after ten bytes is refused.
  bool varint(std::uint64_t& value) {
    value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      if (p_ >= end_) return false;
      const auto byte = static_cast<unsigned char>(*p_++);
      value |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
      if ((byte & 0x80) == 0) return true;
    }
    return false;
  }

  // Reads the next field key; sets a view of its payload for length-delimited fields and skips the
  // payload of the others.
  bool field(std::uint32_t& number, std::uint32_t& wire_type, WireReader& payload, std::uint64_t& scalar) {
    std::uint64_t key = 0;
    if (!varint(key)) return false;
    // The low three bits are the wire type and the rest the field number: key 0x3A (58) is field
    // 7, wire type 2.
    number = static_cast<std::uint32_t>(key >> 3);
    wire_type = static_cast<std::uint32_t>(key & 7);
    switch (wire_type) {
      case 0:
        return varint(scalar);
      case 1:
        return skip(8);
      case 5:
        return skip(4);
      case 2: {
        std::uint64_t length = 0;
        if (!varint(length)) return false;
        // Compares with the bytes left instead of forming p_ + length first, which a huge length
        // would push outside the buffer.
        if (length > static_cast<std::uint64_t>(end_ - p_)) return false;
        payload = WireReader(p_, p_ + length);
        p_ += length;
        return true;
      }
      default:
        return false;  // groups are not used by ONNX
    }
  }

  std::string text() const { return std::string(p_, end_); }

 private:
  bool skip(std::size_t n) {
    if (n > static_cast<std::size_t>(end_ - p_)) return false;
    p_ += n;
    return true;
  }

  const char* p_;
  const char* end_;
};

// has_shape tells whether a shape was declared at all, shape_known whether each of its sizes is a
// positive number. A scalar has a shape with no entries.
struct ValueInfo {
  std::string name;
  std::vector<std::int64_t> shape;
  bool shape_known = true;
  bool has_shape = false;
};

bool parse_dimension(WireReader r, ValueInfo& info) {
  bool has_value = false;
  std::uint32_t number = 0, wire = 0;
  std::uint64_t scalar = 0;
  WireReader payload(nullptr, nullptr);
  std::int64_t value = 0;
  while (!r.done()) {
    if (!r.field(number, wire, payload, scalar)) return false;
    if (number == 1 && wire == 0) {
      has_value = true;
      value = static_cast<std::int64_t>(scalar);
    }
  }
  // A symbolic size such as a named batch carries no number; it is stored as 0 and marks the shape
  // unknown. That is not a parse error, because outputs may have such sizes and only the chosen
  // input must be fixed.
  if (!has_value || value <= 0) info.shape_known = false;
  info.shape.push_back(value);
  return true;
}

// Descends from the type through tensor and shape to the single dimensions. The loops share number
// and wire, so each must test them right after its own field call, before an inner loop overwrites
// them.
bool parse_value_info(WireReader r, ValueInfo& info) {
  std::uint32_t number = 0, wire = 0;
  std::uint64_t scalar = 0;
  WireReader payload(nullptr, nullptr);
  while (!r.done()) {
    if (!r.field(number, wire, payload, scalar)) return false;
    if (number == 1 && wire == 2) {
      info.name = payload.text();
    } else if (number == 2 && wire == 2) {  // TypeProto
      WireReader type = payload;
      while (!type.done()) {
        WireReader tensor(nullptr, nullptr);
        if (!type.field(number, wire, tensor, scalar)) return false;
        // A value of another type, such as a sequence, is passed over here and keeps has_shape
        // false.
        if (number != 1 || wire != 2) continue;  // tensor_type
        while (!tensor.done()) {
          WireReader shape(nullptr, nullptr);
          if (!tensor.field(number, wire, shape, scalar)) return false;
          if (number != 2 || wire != 2) continue;  // shape
          info.has_shape = true;
          while (!shape.done()) {
            WireReader dim(nullptr, nullptr);
            if (!shape.field(number, wire, dim, scalar)) return false;
            if (number == 1 && wire == 2 && !parse_dimension(dim, info)) return false;
          }
        }
      }
    }
  }
  return true;
}

// Picks out the name only; the weight data is stepped over by its length and not copied.
bool tensor_name(WireReader r, std::string& name) {
  std::uint32_t number = 0, wire = 0;
  std::uint64_t scalar = 0;
  WireReader payload(nullptr, nullptr);
  while (!r.done()) {
    if (!r.field(number, wire, payload, scalar)) return false;
    if (number == 8 && wire == 2) name = payload.text();
  }
  return true;
}

}  // namespace

bool OnnxGraphInfo::read(const std::string& path, OnnxGraphInfo& info, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  WireReader model(bytes.data(), bytes.data() + bytes.size());

  std::uint32_t number = 0, wire = 0;
  std::uint64_t scalar = 0;
  WireReader graph(nullptr, nullptr);
  bool has_graph = false;
  while (!model.done()) {
    WireReader payload(nullptr, nullptr);
    if (!model.field(number, wire, payload, scalar)) {
      error = "malformed model file " + path;
      return false;
    }
    if (number == 7 && wire == 2) {
      graph = payload;
      has_graph = true;
    }
  }
  if (!has_graph) {
    error = "no graph in " + path;
    return false;
  }

  std::set<std::string> initializers;
  std::vector<ValueInfo> inputs;
  info.output_names.clear();
  while (!graph.done()) {
    WireReader payload(nullptr, nullptr);
    if (!graph.field(number, wire, payload, scalar)) {
      error = "malformed graph in " + path;
      return false;
    }
    if (wire != 2) continue;
    // Field numbers of the ONNX graph message: 5 is an initializer, 11 an input, 12 an output.
    if (number == 5) {
      std::string name;
      if (!tensor_name(payload, name)) {
        error = "malformed initializer in " + path;
        return false;
      }
      initializers.insert(name);
    } else if (number == 11 || number == 12) {
      ValueInfo value;
      if (!parse_value_info(payload, value)) {
        error = "malformed value info in " + path;
        return false;
      }
      if (number == 11) {
        // Kept for later, since protobuf does not guarantee field order and an initializer may
        // follow the input it belongs to.
        inputs.push_back(value);
      } else {
        info.output_names.push_back(value.name);
      }
    }
  }

  for (const ValueInfo& value : inputs) {
    // Some models list their weights among the inputs as well; an input with an initializer of the
    // same name is not the image.
    if (initializers.count(value.name) != 0) continue;
    // Only the first real input is judged: if its size is not fixed the read fails, and later
    // inputs are not tried.
    if (!value.has_shape || !value.shape_known || value.shape.empty()) {
      error = "input " + value.name + " of " + path + " has no fixed size";
      return false;
    }
    info.input_name = value.name;
    info.input_shape = value.shape;
    return true;
  }
  error = "no input in " + path;
  return false;
}

}  // namespace kelvra_host
