#pragma once

// What every tagger version is built from: the classification network, the detection network and
// the taxonomy store of its version. The version headers take them by shared pointer and need no
// more than these declarations.
class Classifier;
class DataHandler;
class ObjectDetector;
