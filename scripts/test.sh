#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine (as root), builds every configuration and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)

# No engine file includes from a layer above its own (the order is in src/layers.txt).
python3 scripts/check_layers.py
# Every C and C++ file as .clang-format writes it (scripts/check_format.sh --fix formats them).
bash scripts/check_format.sh

for preset in default asan; do
  echo "=== ${preset}: configure and build"
  cmake --preset "${preset}"
  cmake --build --preset "${preset}" -j "${jobs}"
  echo "=== ${preset}: tests"
  ctest --preset "${preset}" -j "${jobs}"
done

# The real models, prepared from public pretrained networks, on the labelled photographs.
echo "=== real models: prepare, compare with the reference runtime, score the labelled photographs"
bash tests/real_models/check.sh build/default

# The threading tests once more under the thread sanitizer (only what they need is built).
echo "=== tsan: configure, build and run the threading tests"
cmake --preset tsan
cmake --build --preset tsan -j "${jobs}" --target system_threading system_core tagger_factory_test tagger_versions_test c_interface kelvra_host
ctest --preset tsan -j "${jobs}"

bash scripts/test-aarch64.sh

# The library as an integrator gets it: installed into a temporary prefix, the example application
# configured and built from outside the tree with nothing but find_package(SceneDetector), run on a
# sample frame and compared with what the installed scene-detect reports on the same frame.
echo "=== install: the package and the example application built against it"
# A dot in the prefix, as an application's private directory has: the models open from it.
prefix=$(mktemp -d /tmp/scene-detector.XXXXXX)
trap 'rm -rf "${prefix}"' EXIT
cmake --install build/default --prefix "${prefix}/install"
lib="${prefix}/install/lib/libscene_detector.so"
readelf -d "${lib}" | grep -q 'Library soname: \[libscene_detector\.so\.1\]' ||
  { echo "install: ${lib} has no versioned SONAME" >&2; exit 1; }
[ "$(PKG_CONFIG_PATH="${prefix}/install/lib/pkgconfig" pkg-config --modversion scene_detector)" = \
  "$(sed -n 's/^project(scene_detector VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)" ] ||
  { echo "install: the pkg-config file does not give the project's version" >&2; exit 1; }
# A C99 application through pkg-config alone: the C header, the library and the log library's
# flags; its models from the installed demo directory, whose path has the prefix's dot.
export PKG_CONFIG_PATH="${prefix}/install/lib/pkgconfig"
cc -std=c99 -pedantic-errors -Wall -Wextra -Werror -o "${prefix}/c_program" tests/bindings/c/c_interface_program.c \
  $(pkg-config --cflags --libs scene_detector) -Wl,-rpath,"$(pkg-config --variable=libdir scene_detector)" -lpthread
models="$(pkg-config --variable=modelsdir scene_detector)"
"${prefix}/c_program" "${models}" samples/sunset_320x240.nv21 320 240 10
unset PKG_CONFIG_PATH
cmake -S examples -B "${prefix}/example" -G Ninja -DCMAKE_PREFIX_PATH="${prefix}/install"
cmake --build "${prefix}/example"
cmake -DEXAMPLE="${prefix}/example/scene_detector_example" -DTOOL="${prefix}/install/bin/scene-detect" \
  -DMODELS="${models}/" -DFRAME="${PWD}/samples/sunset_320x240.nv21" \
  -DWIDTH=320 -DHEIGHT=240 -DWORK="${prefix}/work" -DFACES=100,60,220,200,98 -DORIENTATION=90 \
  -DYUV420_888=ON -P tests/examples/compare_with_scene_detect.cmake
